// Wardview: the status pop-up of one printer. The monitor starts it with the
// printer's name as its whole command line; it loads the language and
// picture modules, makes sure one pop-up runs per printer and shows the
// pop-up until it is closed.
#include <string_view>

#include "SM/ShowDlg/show_dlg_dlg.h"
#include "SM/ShowDlg/show_dlg_globals.h"
#include "SM/common/language.h"
#include "SM/common/status_messages.h"
#include "platform/mfc/mfc.h"

namespace korla::showdlg {
namespace {

constexpr char16_t kPictureModule[] = u"Wardletgifrc.dll";

constexpr char16_t kFailureCaption[] = u"Status Show";

class CShowDlgApp : public CWinApp {
 public:
  BOOL InitInstance() override;
};

BOOL CShowDlgApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(u"Local AppWizard-Generated Applications");

  WCHAR languageDll[MAX_PATH] = {};
  g_hLanguageModule = sm::LoadLanguageModule(languageDll);
  if (!g_hLanguageModule) {
    sm::ReportFailedStart(kFailureCaption);
    return FALSE;
  }
  AfxSetResourceHandle(g_hLanguageModule);
  g_bPercentFirst = std::u16string_view(languageDll).find(u"Wardlettr.dll") != std::u16string_view::npos;
  lstrcpynW(g_szPrinterName, m_lpCmdLine ? m_lpCmdLine : u"", MAX_PATH);

  WCHAR pictureDll[MAX_PATH] = {};
  sm::PathBesideProgram(kPictureModule, pictureDll);
  g_hPictureModule = LoadLibraryW(pictureDll);
  if (!g_hPictureModule) {
    sm::ReportFailedStart(kFailureCaption);
    return FALSE;
  }
  WCHAR trace[256];
  _snwprintf_s(trace, 256, _TRUNCATE, u"achRcDllName =%s\n atchGifDll =%s\n", languageDll, pictureDll);
  OutputDebugStringW(trace);

  if (!g_szPrinterName[0]) return FALSE;
  // One pop-up per printer. A name the system refuses as a mutex name runs
  // the pop-up unguarded.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, g_szPrinterName);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return FALSE;
  }
  // The system dialog class under the name the monitor looks for, local to
  // the language module whose dialog 103 names it.
  WNDCLASSW popupClass{};
  if (GetClassInfoW(g_hLanguageModule, u"#32770", &popupClass)) {
    popupClass.lpszClassName = sm::kPopupClass;
    popupClass.hInstance = g_hLanguageModule;
    RegisterClassW(&popupClass);
  }

  CShowDlgDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

CShowDlgApp theApp;

}  // namespace
}  // namespace korla::showdlg
