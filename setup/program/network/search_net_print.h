// CDlg_SearchNetPrint: the network search page (template 131). Each showing
// runs one search of the frame on a worker thread, with a cycling progress
// bar, and hands over to the printer list page when the search is done.
#pragma once

#include "setup/program/install/installer_page.h"

inline constexpr UINT IDD_SEARCH_NET_PRINT = 131;

class CDlg_SearchNetPrint : public CInstallerPage {
 public:
  explicit CDlg_SearchNetPrint(CInstallerFrame* frame);
  ~CDlg_SearchNetPrint() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnShowWindow(BOOL show, UINT status);
  void OnTimer(UINT_PTR id);
  LRESULT OnInstallProgress(WPARAM state, LPARAM percent);
  DECLARE_MESSAGE_MAP()

 private:
  // Waits six seconds, runs the frame's search and posts WM_INSTALL_PROGRESS 0/0.
  static DWORD WINAPI SearchThreadProc(LPVOID page);
  // Waits for the search thread and forgets it.
  void JoinSearch();

  HANDLE m_hThread = nullptr;
  UINT_PTR m_nTimer = 0;
  int m_nProgress = 0;
  CProgressCtrl m_progress;
};
