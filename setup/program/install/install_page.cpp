/*
 * The install page. OnInitDialog builds the report and an InstallSequence from the frame's choice,
 * starts a 4500 ms timer that nudges the bar, and starts one thread that runs the sequence and one
 * that closes hardware wizard windows. The sequence posts WM_INSTALL_PROGRESS: kInstallProgress
 * percentages raise the bar, and kInstallFinished stops the timer, waits for both threads, then
 * shows the complete page.
 */
#include "setup/program/install/install_page.h"

#include <algorithm>

#include "setup/program/install/installer_frame.h"
#include "setup/program/shared/control_texts.h"
#include "setup/program/shared/language_list.h"
#include "setup/program/shared/model_roads.h"
#include "setup/program/shared/window_messages.h"

namespace {

constexpr int IDC_PROGRESS = 1028;
constexpr int IDC_HINT_FRAME = 1045;
constexpr int IDC_HINT = 1044;
constexpr int kTransparentTexts[] = {IDC_HINT};
constexpr ControlText kTexts[] = {{IDC_HINT_FRAME, 206}, {IDC_HINT, 207}};
constexpr UINT IDB_PAGE_BACKGROUND = 147;

constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressTimerMs = 4500;

constexpr int kWizardAttempts = 50;
constexpr DWORD kWizardPauseMs = 150;

}  // namespace

namespace setup {

// Timer steps slow as the bar fills, and the timer alone never passes 95. For example: 0→3, 18→21,
// 59→61, 94→95, and 95 stays at 95.
int TimerProgress(int shown) {
  if (shown < 20) return shown + 3;
  if (shown < 60) return shown + 2;
  if (shown < 95) return shown + 1;
  return shown;
}

// A posted value never lowers the bar: 40 shown with 30 posted stays at 40.
int PostedProgress(int shown, int posted) { return std::max(shown, posted); }

// Any UI language other than these two gets the English title.
std::u16string HardwareWizardTitle(std::u16string_view uiLanguage) {
  if (uiLanguage == std::u16string_view(u"Simplified_Chinese")) return u"找到新的硬件向导";
  if (uiLanguage == std::u16string_view(u"Russian")) return u"Мастер установки нового оборудования";
  return u"Found New Hardware Wizard";
}

}  // namespace setup

BEGIN_MESSAGE_MAP(CDlg_Install, CInstallerPage)
ON_WM_TIMER()
ON_MESSAGE(WM_INSTALL_PROGRESS, &CDlg_Install::OnInstallProgress)
END_MESSAGE_MAP()

CDlg_Install::CDlg_Install(CInstallerFrame* frame) : CInstallerPage(IDD_INSTALL, frame, IDB_PAGE_BACKGROUND) {}

CDlg_Install::~CDlg_Install() {
  for (HANDLE thread : {m_hInstallThread, m_hCloserThread})
    if (thread) CloseHandle(thread);
}

void CDlg_Install::DoDataExchange(CDataExchange* dx) {
  CInstallerPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROGRESS, m_progressBar);
  ExchangeTransparentTexts(dx, kTransparentTexts);
}

BOOL CDlg_Install::OnInitDialog() {
  CInstallerPage::OnInitDialog();
  // The report must exist before the sequence, which is handed a reference to it.
  m_report.emplace(m_hWnd, m_pFrame->m_szLanguage);
  m_sequence = std::make_unique<InstallSequence>(m_pFrame->InstallChoiceMade(), *m_report);
  LoadPageBitmaps(nullptr);
  SetControlTexts(*this, kTexts);
  // PBM_SETRANGE takes the minimum in the low word and the maximum in the high word, giving a
  // range of 0 to 100.
  m_progressBar.SendMessage(PBM_SETRANGE, 0, static_cast<LPARAM>(100 << 16));
  m_progressBar.SendMessage(PBM_SETSTEP, 1, 0);
  m_progressBar.SendMessage(PBM_SETPOS, 0, 0);
  m_nTimer = SetTimer(kProgressTimer, kProgressTimerMs, nullptr);
  m_hCloserThread = CreateThread(nullptr, 0, CloseHardwareWizardProc, this, 0, nullptr);
  m_hInstallThread = CreateThread(nullptr, 0, InstallThreadProc, this, 0, nullptr);
  return TRUE;
}

void CDlg_Install::OnTimer(UINT_PTR id) {
  m_nProgress = setup::TimerProgress(m_nProgress);
  m_progressBar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(m_nProgress), 0);
  CInstallerPage::OnTimer(id);
}

LRESULT CDlg_Install::OnInstallProgress(WPARAM kind, LPARAM percent) {
  if (kind == kInstallProgress) {
    // Only a higher percentage moves the bar, so a late or repeated post cannot make it go back.
    if (percent > m_nProgress) {
      m_nProgress = setup::PostedProgress(m_nProgress, static_cast<int>(percent));
      m_progressBar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(m_nProgress), 0);
    }
    return 0;
  }
  if (kind != kInstallFinished) return 0;
  KillTimer(m_nTimer);
  // The UI thread blocks here. The closer thread ends after at most 50 attempts of 150 ms each,
  // about 7.5 s of sleeping.
  for (HANDLE thread : {m_hInstallThread, m_hCloserThread})
    if (thread) WaitForSingleObject(thread, INFINITE);
  ShowWindow(SW_HIDE);
  m_pFrame->ShowCompletePage();
  return 0;
}

DWORD WINAPI InstallThreadProc(LPVOID page) {
  // Without a page there is no sequence to run, so the thread returns 1 at once.
  if (!page) return 1;
  static_cast<CDlg_Install*>(page)->Sequence().doInstall();
  return 0;
}

DWORD WINAPI CloseHardwareWizardProc(LPVOID page) {
  if (!page) return 1;
  WCHAR uiLanguage[128] = {};
  GetUiLanguageName(uiLanguage, std::size(uiLanguage));
  const std::u16string title = setup::HardwareWizardTitle(uiLanguage);
  // Only multifunction models look for wizard windows; otherwise toClose is 0, the loop never runs
  // and the thread ends at once.
  const int toClose = setup::IsMultiFunctionModel() ? 2 : 0;
  int closed = 0;
  // The loop stops after two closes or 50 attempts, whichever comes first, and pauses 150 ms after
  // every attempt.
  for (int attempt = 0; attempt < kWizardAttempts && closed < toClose; ++attempt) {
    if (HWND wizard = FindWindowW(nullptr, title.c_str())) {
      ::SendMessageW(wizard, WM_CLOSE, 0, 0);
      ++closed;
    }
    Sleep(kWizardPauseMs);
  }
  return 0;
}
