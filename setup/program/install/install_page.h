// CDlg_Install: the page shown while the package is installed (template
// 133). Its initialisation starts the install thread, which runs the install
// sequence, and a thread that closes the system's new-hardware wizard
// windows; the progress bar creeps forward on a timer and jumps to the values
// the sequence posts. The finished message joins both threads and moves the
// frame on to the finished page.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "setup/program/install/installer_page.h"
#include "setup/program/install/steps/install_sequence.h"
#include "setup/program/install/window_install_report.h"

inline constexpr UINT IDD_INSTALL = 133;

class CDlg_Install : public CInstallerPage {
 public:
  explicit CDlg_Install(CInstallerFrame* frame);
  ~CDlg_Install() override;

  // The sequence the install thread runs; made with the page's initialisation.
  InstallSequence& Sequence() { return *m_sequence; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  LRESULT OnInstallProgress(WPARAM kind, LPARAM percent);
  DECLARE_MESSAGE_MAP()

 private:
  // The sequence reports to the page's window.
  std::optional<WindowInstallReport> m_report;
  std::unique_ptr<InstallSequence> m_sequence;
  HANDLE m_hInstallThread = nullptr;
  HANDLE m_hCloserThread = nullptr;
  CProgressCtrl m_progressBar;
  UINT_PTR m_nTimer = 0;
  int m_nProgress = 0;
};

DWORD WINAPI InstallThreadProc(LPVOID page);
DWORD WINAPI CloseHardwareWizardProc(LPVOID page);

namespace setup {

// The bar after one tick of the 4500 ms timer: +3 below 20, +2 below 60,
// +1 below 95, never past 95 by itself.
int TimerProgress(int shown);
// The bar after a posted percentage: it only rises.
int PostedProgress(int shown, int posted);
// The title of the new-hardware wizard windows in a user-interface language.
std::u16string HardwareWizardTitle(std::u16string_view uiLanguage);

}  // namespace setup
