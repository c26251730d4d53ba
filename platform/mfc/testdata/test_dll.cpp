// An MFC-style DLL for the tests: its application logs its start-up and end
// to the debug log and, built with TEST_DLL_REFUSES, refuses to load.
#include "platform/mfc/mfc.h"

namespace {

class CTestDllApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    OutputDebugStringW(u"test dll: InitInstance");
#ifdef TEST_DLL_REFUSES
    return FALSE;
#else
    return TRUE;
#endif
  }
  int ExitInstance() override {
    OutputDebugStringW(u"test dll: ExitInstance");
    return CWinApp::ExitInstance();
  }
};

CTestDllApp theApp;

}  // namespace

// What the DLL sees of the library inside one of its calls: its own
// application, instance and resources (string 1).
WINAPI_EXPORT BOOL WINAPI TestDllModule(HINSTANCE* instance, LPWSTR text, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  *instance = AfxGetInstanceHandle();
  CString loaded;
  if (AfxGetApp() != &theApp || AfxGetResourceHandle() != *instance || !loaded.LoadString(1)) return FALSE;
  return wcscpy_s(text, static_cast<size_t>(size), loaded) == 0;
}
