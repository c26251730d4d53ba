// The wizard's third page, dialog 131: one attempt to put the printer on the
// network. A worker thread sends the settings over USB and checks that the
// printer answers on the network; a watchdog waits for it, steps the bar once
// a second and gives up after 120 seconds.
#pragma once

#include "platform/mfc/mfc.h"

namespace aerobind {

class CMyWizard;

// How many one-second waits the watchdog allows the worker.
inline constexpr int kWorkerWaits = 120;

class CProgressDlg : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 131;
  explicit CProgressDlg(CMyWizard* wizard) : CPropertyPage(kTemplate), wizard_(wizard) {}

  BOOL OnSetActive() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  static DWORD WINAPI ProgressWatchdogProc(LPVOID page);
  static DWORD WINAPI SetWifiWorkerProc(LPVOID page);

  CMyWizard* wizard_;
  CProgressCtrl progress_;
};

}  // namespace aerobind
