/*
 * Runs one attempt each time the page is activated. OnSetActive locks the frame's buttons and
 * starts a watchdog thread, and the watchdog starts the worker and waits for it. The worker's exit
 * code becomes WifiSettings().result before WM_ATTEMPT_ENDED is posted to the frame.
 */
#include "Aerobind/progress_dlg.h"

#include "Aerobind/my_wizard.h"
#include "Aerobind/reachability.h"
#include "Aerobind/usb_channel.h"
#include "Aerobind/wifi_settings.h"

namespace aerobind {
namespace {

constexpr int kProgress = 1008;
constexpr DWORD kWaitMilliseconds = 1000;

}  // namespace

void CProgressDlg::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kProgress, progress_);
}

BOOL CProgressDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // With steps of 2 the bar is full after 50 one-second waits; a further step starts it over from
  // zero.
  progress_.SetRange32(0, 100);
  progress_.SetPos(0);
  progress_.SetStep(2);
  return TRUE;
}

BOOL CProgressDlg::OnSetActive() {
  // kNoButton matches no button, so Back, Next, Finish, Print and Refresh are all disabled.
  wizard_->EnableWizardButtons(kNoButton);
  wizard_->EnableButton(kCancelId, false);
  progress_.SetPos(0);
  // A failure until the watchdog stores this attempt's result, also when it
  // cannot start: a retry shows its own outcome, not the last one's.
  WifiSettings().result = SETWIFI_ERR_FAIL;
  // The handle is closed at once because nothing waits on the watchdog; it reports only through
  // the posted message.
  if (HANDLE watchdog = CreateThread(nullptr, 0, &ProgressWatchdogProc, this, 0, nullptr))
    CloseHandle(watchdog);
  else
    wizard_->PostMessage(WM_ATTEMPT_ENDED);
  return TRUE;
}

DWORD WINAPI CProgressDlg::ProgressWatchdogProc(LPVOID parameter) {
  auto* page = static_cast<CProgressDlg*>(parameter);
  int result = SETWIFI_ERR_FAIL;
  HANDLE worker = CreateThread(nullptr, 0, &SetWifiWorkerProc, page, 0, nullptr);
  int timeouts = 0;
  // A null worker fails the wait at once, so result stays a failure. A worker ending after 3.5
  // seconds leaves timeouts at 3 and the bar at 6.
  while (WaitForSingleObject(worker, kWaitMilliseconds) == WAIT_TIMEOUT) {
    page->progress_.SendMessage(PBM_STEPIT);
    if (++timeouts == kWorkerWaits) break;
  }
  DWORD exitCode = 0;
  // After 120 waits the exit code is not read, so a worker still running counts as a failure.
  if (timeouts < kWorkerWaits && GetExitCodeThread(worker, &exitCode)) result = static_cast<int>(exitCode);
  if (worker) CloseHandle(worker);
  WifiSettings().result = result;
  page->wizard_->PostMessage(WM_ATTEMPT_ENDED);
  return 0;
}

DWORD WINAPI CProgressDlg::SetWifiWorkerProc(LPVOID) {
  const WifiSettingsRecord& settings = WifiSettings();
  const std::u16string ssid = settings.GetSSID();
  const int type = settings.securityType;
  const std::u16string password = settings.GetPassword();
  const std::u16string port = FindUsbPrinterPort();
  OutputDebugStringW(u"=====\u83B7\u53D6\u7684 PORT NAME : ===== ");
  OutputDebugStringW(port.c_str());
  // Each outcome is the thread's exit code, which the watchdog stores as the attempt's result.
  if (port.empty()) {
    OutputDebugStringW(u"===== SETWIFI_ERR_OFFLINE ===== ");
    return SETWIFI_ERR_OFFLINE;
  }
  if (!SendWifiSettings(ssid.c_str(), password.c_str(), port.c_str(), type)) {
    OutputDebugStringW(u"===== SETWIFI_ERR_FAIL ===== ");
    return SETWIFI_ERR_FAIL;
  }
  if (VerifyPrinterReachable(port.c_str())) {
    OutputDebugStringW(u"===== SETWIFI_OK ===== ");
    return SETWIFI_OK;
  }
  OutputDebugStringW(u"===== SETWIFI_OK_NOT_CONN ===== ");
  return SETWIFI_OK_NOT_CONN;
}

}  // namespace aerobind
