/*
 * Runs the search page. Each time the page is shown, a worker thread waits kSearchDelayMs, runs
 * the frame's SearchNetworkPrinters and posts WM_INSTALL_PROGRESS 0/0 back to the page. The
 * handler joins that thread before showing the printer list page, so the list reads a finished
 * result. Meanwhile a one-second timer cycles the progress bar.
 */
#include "setup/program/network/search_net_print.h"

#include "setup/program/shared/control_texts.h"
#include "setup/program/install/installer_frame.h"
#include "setup/program/shared/window_messages.h"

namespace {

constexpr int IDC_PROGRESS = 1017;
constexpr int kTransparentTexts[] = {1018};
constexpr ControlText kTexts[] = {{1018, 186}};
constexpr UINT IDB_PAGE_BACKGROUND = 147;
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressPeriodMs = 1000;
// However fast the search, the printer list shows no sooner than this.
constexpr DWORD kSearchDelayMs = 6000;

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_SearchNetPrint, CInstallerPage)
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
ON_MESSAGE(WM_INSTALL_PROGRESS, &CDlg_SearchNetPrint::OnInstallProgress)
END_MESSAGE_MAP()

CDlg_SearchNetPrint::CDlg_SearchNetPrint(CInstallerFrame* frame) : CInstallerPage(IDD_SEARCH_NET_PRINT, frame, IDB_PAGE_BACKGROUND) {}

// Joining here keeps the thread from running after the page it posts to is gone.
CDlg_SearchNetPrint::~CDlg_SearchNetPrint() { JoinSearch(); }

void CDlg_SearchNetPrint::DoDataExchange(CDataExchange* dx) {
  CInstallerPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROGRESS, m_progress);
  ExchangeTransparentTexts(dx, kTransparentTexts);
}

BOOL CDlg_SearchNetPrint::OnInitDialog() {
  CInstallerPage::OnInitDialog();
  LoadPageBitmaps(nullptr);
  SetControlTexts(*this, kTexts);
  m_nTimer = SetTimer(kProgressTimer, kProgressPeriodMs, nullptr);
  m_progress.SetRange(0, 100);
  m_progress.SetStep(1);
  return TRUE;
}

void CDlg_SearchNetPrint::OnShowWindow(BOOL show, UINT status) {
  CInstallerPage::OnShowWindow(show, status);
  if (!show) return;
  m_progress.SetPos(0);
  // A new thread is started on every showing. The previous one was joined by OnInstallProgress.
  m_hThread = CreateThread(nullptr, 0, &SearchThreadProc, this, 0, nullptr);
  // Without a thread there is no search: straight on to the (empty) list.
  if (!m_hThread) PostMessageW(m_hWnd, WM_INSTALL_PROGRESS, 0, 0);
}

// The bar moves 10 a second: the position goes 10, 20, …, 100, then 110 % 110 sets it back to 0,
// and the cycle starts again.
void CDlg_SearchNetPrint::OnTimer(UINT_PTR id) {
  CInstallerPage::OnTimer(id);
  m_nProgress += 10;
  m_progress.SetPos(m_nProgress % 110);
}

DWORD WINAPI CDlg_SearchNetPrint::SearchThreadProc(LPVOID parameter) {
  auto* page = static_cast<CDlg_SearchNetPrint*>(parameter);
  Sleep(kSearchDelayMs);
  page->m_pFrame->SearchNetworkPrinters();
  PostMessageW(page->m_hWnd, WM_INSTALL_PROGRESS, 0, 0);
  return 0;
}

void CDlg_SearchNetPrint::JoinSearch() {
  if (!m_hThread) return;
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = nullptr;
}

LRESULT CDlg_SearchNetPrint::OnInstallProgress(WPARAM state, LPARAM) {
  if (state != 0) return 0;
  // The thread posts as its last step, so this wait is short. It makes sure m_foundPrinters is
  // complete before FillList reads it.
  JoinSearch();
  ShowWindow(SW_HIDE);
  m_pFrame->ShowWindow(SW_HIDE);
  Sleep(1);
  m_pFrame->ShowWindow(SW_SHOW);
  m_pFrame->ShowPrinterListPage();
  return 0;
}
