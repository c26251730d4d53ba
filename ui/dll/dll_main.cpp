// The module's life cycle and the driver events the spooler reports.
#include "platform/win32.h"
#include "ui/dll/language_dll.h"
#include "ui/lang/module_context.h"
#include "ui/dll/property_sheets.h"
#include "ui/lang/driver_module.h"

WINAPI_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) korla::ui::SetDriverModuleHandle(hinstDLL);
  if (fdwReason == DLL_PROCESS_DETACH) {
    korla::ui::ReleasePageActivationContext();
    korla::ui::ReleaseModuleContext();
    korla::ui::ReleaseProcessLanguageDll();
  }
  return TRUE;
}

// The module holds no objects that would need it loaded.
WINAPI_EXPORT HRESULT WINAPI DllCanUnloadNow() { return S_OK; }

// The driver keeps nothing to set up or remove when it is installed or deleted.
WINAPI_EXPORT BOOL WINAPI DrvDriverEvent(DWORD, DWORD, LPBYTE, LPARAM) { return FALSE; }
