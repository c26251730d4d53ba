// CDlg_UinstallDoing: the uninstaller's progress page (template 136). It
// starts the uninstall thread, which removes one printer or everything and
// reports its progress by posted messages; when the thread is done the
// frame shows the finished page.
#pragma once

#include <memory>

#include "setup/program/uninstall/uninstall_page.h"
#include "setup/program/uninstall/steps/uninstall_steps.h"

inline constexpr UINT IDD_UNINSTALL_DOING = 136;
inline constexpr int IDC_UNINSTALL_PROGRESS = 1027;

// WM_UNINSTALL_PROGRESS (0x847) wParam values: a new percentage in lParam,
// or the end of the thread's work.
inline constexpr WPARAM UNINSTALL_MSG_STEP = 289;
inline constexpr WPARAM UNINSTALL_MSG_DONE = 530;

class CDlg_UinstallDoing : public CUninstallPage {
 public:
  explicit CDlg_UinstallDoing(CUninstallerFrame* frame);

  static DWORD WINAPI UninstallThreadProc(LPVOID page);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  LRESULT OnUninstallProgress(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  HANDLE m_hThread = nullptr;
  CProgressCtrl m_progress;
  std::unique_ptr<UninstallSteps> m_steps;
};
