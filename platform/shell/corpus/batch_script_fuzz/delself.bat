:pepeat 
 del "C:\Windows\System32\KORLA\Uninstall\setup.exe" 
 if exist "C:\Windows\System32\KORLA\Uninstall\setup.exe" goto pepeat 
 del "C:\Windows\Temp\DelSelf.bat"