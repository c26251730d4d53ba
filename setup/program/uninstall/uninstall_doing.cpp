/*
 * Shows the removal's progress and runs the removal on a worker thread. OnInitDialog fixes the
 * frame's choices into an UninstallSteps object, then starts the thread that runs it. The steps'
 * callback and the end of the thread both post WM_UNINSTALL_PROGRESS to the page, so the bar only
 * moves on the page's own thread, in OnUninstallProgress. A DONE message hides the page and asks
 * the frame for the finished page.
 */
#include "setup/program/uninstall/uninstall_doing.h"

#include "setup/program/shared/control_texts.h"
#include "setup/program/shared/window_messages.h"
#include "setup/program/uninstall/uninstaller_frame.h"

namespace {

constexpr UINT IDB_PAGE_BACKGROUND = 147;
constexpr int IDC_PLEASE_WAIT = 1047;
constexpr int kTransparentTexts[] = {IDC_PLEASE_WAIT};
constexpr ControlText kTexts[] = {{IDC_PLEASE_WAIT, 310}};

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_UinstallDoing, CUninstallPage)
ON_MESSAGE(WM_UNINSTALL_PROGRESS, &CDlg_UinstallDoing::OnUninstallProgress)
END_MESSAGE_MAP()

CDlg_UinstallDoing::CDlg_UinstallDoing(CUninstallerFrame* frame)
    : CUninstallPage(IDD_UNINSTALL_DOING, frame, IDB_PAGE_BACKGROUND) {}

void CDlg_UinstallDoing::DoDataExchange(CDataExchange* dx) {
  CUninstallPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_UNINSTALL_PROGRESS, m_progress);
  ExchangeTransparentTexts(dx, kTransparentTexts);
}

BOOL CDlg_UinstallDoing::OnInitDialog() {
  CUninstallPage::OnInitDialog();
  LoadPageBitmaps({});
  SetControlTexts(*this, kTexts);
  // PBM_SETRANGE takes the minimum in the low word and the maximum in the high word, so here the
  // range is 0 to 0x64, that is 100, matching the percentages that are posted.
  m_progress.SendMessage(PBM_SETRANGE, 0, 0x640000);
  m_progress.SetStep(1);
  m_progress.SetPos(0);
  // The thread's choice is fixed now; it reports to this page only.
  const HWND page = m_hWnd;
  UninstallChoice choice{m_pFrame->m_bRemoveAll, m_pFrame->m_strPrinterName, m_pFrame->m_nSameDriverCount, m_pFrame->m_strDriverName,
                         m_pFrame->m_models};
  m_steps = std::make_unique<UninstallSteps>(std::move(choice), [page](int percent) {
    ::PostMessageW(page, WM_UNINSTALL_PROGRESS, UNINSTALL_MSG_STEP, percent);
  });
  // m_steps must be set before the thread starts, because the thread reaches it only through this
  // page pointer.
  m_hThread = CreateThread(nullptr, 0, UninstallThreadProc, this, 0, nullptr);
  if (!m_hThread) {
    // Nothing was removed: back to the list rather than a page that stays at 0.
    OutputDebugStringW(u"the uninstall thread could not be created");
    // ShowListPage changes the frame's state, and that state tells ShowProgressPage not to show
    // this page.
    m_pFrame->ShowListPage();
  }
  return TRUE;
}

DWORD WINAPI CDlg_UinstallDoing::UninstallThreadProc(LPVOID parameter) {
  auto* page = static_cast<CDlg_UinstallDoing*>(parameter);
  page->m_steps->Run();
  ::PostMessageW(page->m_hWnd, WM_UNINSTALL_PROGRESS, UNINSTALL_MSG_DONE, 0);
  return 0;
}

LRESULT CDlg_UinstallDoing::OnUninstallProgress(WPARAM wParam, LPARAM lParam) {
  if (wParam == UNINSTALL_MSG_DONE) {
    ShowWindow(SW_HIDE);
    m_pFrame->ShowFinishedPage();
  } else if (wParam == UNINSTALL_MSG_STEP) {
    WCHAR text[32];
    // The tests read this prefix back from the debug log. The 19 characters of the prefix, up to
    // 11 for sign and digits, and the terminator together fit the 32.
    wsprintfW(text, u"uninstall progress %d", static_cast<int>(lParam));
    OutputDebugStringW(text);
    m_progress.SetPos(static_cast<int>(lParam));
  }
  return 0;
}
