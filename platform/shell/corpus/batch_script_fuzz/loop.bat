@rem tidy up
:Again
if not exist "a b.txt" goto :EOF
erase /q "a b.txt" c.txt
goto again
echo (never) & del x
