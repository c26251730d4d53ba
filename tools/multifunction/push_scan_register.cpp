// Stand-in for the package's push-scan registration DLL: DllRegisterServer
// writes one line to the machine's debug log telling that it ran.
#include "platform/win32.h"

WINAPI_EXPORT HRESULT WINAPI DllRegisterServer() {
  OutputDebugStringW(u"push-scan components registered");
  return S_OK;
}
