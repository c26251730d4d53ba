// Wardlet: the status monitor. The status source starts it with the read
// handle of its status pipe; it runs its hidden monitor window until the
// pipe says quit or the user exits from the tray menu.
#include "SM/Wardlet/message_filter.h"
#include "SM/Wardlet/start_arguments.h"
#include "SM/Wardlet/status_globals.h"
#include "SM/Wardlet/wardlet_dlg.h"
#include "SM/common/language.h"
#include "SM/common/status_messages.h"
#include "platform/mfc/mfc.h"

namespace korla::wardlet {
namespace {

class CWardletApp : public CWinApp {
 public:
  BOOL InitInstance() override;
};

BOOL CWardletApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(u"Local AppWizard-Generated Applications");

  if (!m_lpCmdLine || !m_lpCmdLine[0]) return FALSE;
  g_hStatusPipe = PipeHandleOfCommandLine(GetCommandLineW());

  WCHAR dll[MAX_PATH] = {};
  HMODULE language = sm::LoadLanguageModule(dll);
  WCHAR trace[MAX_PATH + 40];
  swprintf_s(trace, MAX_PATH + 40, u"Wardlet:achRcDllName =%s\n", dll);
  OutputDebugStringW(trace);
  if (!language) {
    sm::ReportFailedStart(u"Status Monitor");
    return FALSE;
  }
  AfxSetResourceHandle(language);
  AllowMessageThroughFilter(sm::WM_MONITOR_SHOW, MSGFLT_ADD);
  CString name;
  name.LoadString(1114);
  CreateMutexW(nullptr, FALSE, name);
  WNDCLASSW monitorClass{};
  if (GetClassInfoW(language, u"#32770", &monitorClass)) {
    monitorClass.lpszClassName = u"Wardlet";
    RegisterClassW(&monitorClass);
  }

  CWardletDlg dialog(language);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

CWardletApp theApp;

}  // namespace
}  // namespace korla::wardlet
