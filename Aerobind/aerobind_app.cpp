// Aerobind.exe: one instance at a time; reads wifi.ini, takes the wizard's
// caption and the language from its command line, loads the language module
// and runs the wizard; the program ends when the wizard closes.
#include "Aerobind/language.h"
#include "Aerobind/my_wizard.h"
#include "Aerobind/wifi_ini.h"

namespace aerobind {
namespace {

constexpr const WCHAR* kInstanceMutex = u"com.korla.aerobind";

class CAerobindApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    mutex_ = CreateMutexW(nullptr, FALSE, kInstanceMutex);
    if (GetLastError() == ERROR_ALREADY_EXISTS) return FALSE;

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    AfxEnableControlContainer();
    ReadWifiIni(WifiIniEntries(), (ProgramFolder() + u"wifi.ini").c_str());
    OutputDebugStringW(GetCommandLineW());

    CMyWizard wizard;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) {
      OutputDebugStringW(u"CommandLineToArgvW error");
      return FALSE;
    }
    if (count >= 2) wizard.m_caption = arguments[1];
    const std::u16string languageDll = SelectLanguageDll(count >= 3 ? arguments[2] : nullptr);
    HMODULE language = LoadLibraryW(languageDll.c_str());
    if (language) AfxSetResourceHandle(language);
    LocalFree(arguments);

    m_pMainWnd = &wizard;
    wizard.DoModal();
    m_pMainWnd = nullptr;
    if (language) {
      AfxSetResourceHandle(m_hInstance);
      FreeLibrary(language);
    }
    return FALSE;
  }

  int ExitInstance() override {
    if (mutex_) CloseHandle(mutex_);
    mutex_ = nullptr;
    return CWinApp::ExitInstance();
  }

  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message == WM_KEYDOWN && message->wParam == VK_F1) return TRUE;
    return CWinApp::PreTranslateMessage(message);
  }

 private:
  HANDLE mutex_ = nullptr;
};

CAerobindApp theApp;

}  // namespace
}  // namespace aerobind
