// A dialog-based test application: its InitInstance runs one modal dialog
// whose fields travel by DDX; a user-interface thread answers a thread
// message by posting a registered message to the dialog. The outcome goes to
// the debug log.
#include "platform/mfc/mfc.h"

namespace {

constexpr UINT kGreet = WM_USER + 4;
const UINT pingMessage = RegisterWindowMessageW(u"KorlaMfcTestPing");

class CPingThread : public CWinThread {
  DECLARE_DYNCREATE(CPingThread)
 public:
  BOOL InitInstance() override { return TRUE; }
  HWND target = nullptr;

 protected:
  void OnGreet(WPARAM wParam, LPARAM) { ::PostMessageW(target, pingMessage, wParam + 1, 0); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPingThread, CWinThread)
BEGIN_MESSAGE_MAP(CPingThread, CWinThread)
ON_THREAD_MESSAGE(kGreet, &CPingThread::OnGreet)
END_MESSAGE_MAP()

class CTestDlg : public CDialog {
 public:
  CTestDlg() : CDialog(100) {}
  CString m_name;
  int m_count = 0;
  int m_remember = 0;
  CPingThread* m_thread = nullptr;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1005, m_add);
    DDX_Text(dx, 1001, m_name);
    DDV_MaxChars(dx, m_name, 20);
    DDX_Text(dx, 1002, m_count);
    DDX_Check(dx, 1003, m_remember);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_thread = static_cast<CPingThread*>(AfxBeginThread(RUNTIME_CLASS(CPingThread), 0, 0, CREATE_SUSPENDED));
    m_thread->target = m_hWnd;
    m_thread->m_bAutoDelete = FALSE;
    m_thread->ResumeThread();
    m_thread->PostThreadMessage(kGreet, 41, 0);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message == WM_KEYDOWN && message->wParam == VK_F1) {
      SetDlgItemText(1004, u"F1 pressed");
      return TRUE;
    }
    return CDialog::PreTranslateMessage(message);
  }
  void OnAdd() {
    if (!UpdateData(TRUE)) return;
    ++m_count;
    UpdateData(FALSE);
  }
  LRESULT OnPing(WPARAM wParam, LPARAM) {
    CString status;
    status.Format(u"pinged by thread %d", static_cast<int>(wParam));
    SetDlgItemText(1004, status);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  CButton m_add;
};
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_BN_CLICKED(1005, &CTestDlg::OnAdd)
ON_REGISTERED_MESSAGE(pingMessage, &CTestDlg::OnPing)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CTestDlg dialog;
    dialog.m_name = m_lpCmdLine;
    m_pMainWnd = &dialog;
    const INT_PTR result = dialog.DoModal();
    m_pMainWnd = nullptr;
    if (dialog.m_thread) {
      dialog.m_thread->PostThreadMessage(WM_QUIT, 0, 0);
      WaitForSingleObject(dialog.m_thread->m_hThread, INFINITE);
      delete dialog.m_thread;
    }
    CString outcome;
    outcome.Format(u"test app: result=%d name=%s count=%d remember=%d", static_cast<int>(result), dialog.m_name.GetString(),
                   dialog.m_count, dialog.m_remember);
    OutputDebugStringW(outcome);
    return FALSE;
  }
};

CTestApp theApp;

}  // namespace
