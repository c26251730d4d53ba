// The manual-duplex guide's start-up: one guide at a time (a second start
// brings the first to the front and ends), the window class of the guidance
// dialog, the language, and the left-to-right or mirrored dialog run modally.
#include <array>

#include "Flipwise/guide_dialog.h"
#include "Flipwise/language.h"

namespace flipwise {

namespace {

constexpr char16_t kDialogClass[] = u"#32770";
constexpr char16_t kGuideClass[] = u"Flipwise";

BOOL CALLBACK FindGuideWindowProc(HWND window, LPARAM found) {
  if (reinterpret_cast<UINT_PTR>(GetPropW(window, kGuideProperty)) != kGuidePropertyValue) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

class CFlipwiseApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    HWND running = nullptr;
    EnumWindows(FindGuideWindowProc, reinterpret_cast<LPARAM>(&running));
    if (running) {
      ShowWindow(running, SW_SHOWNORMAL);
      SetForegroundWindow(running);
      return FALSE;
    }
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(u"应用程序向导生成的本地应用程序");

    CFlipwiseDlg leftToRight;
    CFlipwiseDlgArabic rightToLeft;
    WNDCLASSW guideClass{};
    if (GetClassInfoW(nullptr, kDialogClass, &guideClass)) {
      guideClass.hInstance = AfxGetInstanceHandle();
      guideClass.lpszClassName = kGuideClass;
      AfxRegisterClass(&guideClass);
    }

    std::array<WCHAR, kDllNameSize> dll{};
    const int language = SelectLanguageDll(dll.data(), ProductKeyPath(m_lpCmdLine ? m_lpCmdLine : u"").c_str());
    CGuideDialog& dialog = ReadsRightToLeft(language) ? static_cast<CGuideDialog&>(rightToLeft)
                                                                       : static_cast<CGuideDialog&>(leftToRight);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
  }
};

CFlipwiseApp theApp;

}  // namespace

}  // namespace flipwise
