// CDlg_Fresh: the small modal pop-up (template 143) that repeats the
// frame's network search on a worker thread and closes when it is done.
#pragma once

#include "platform/mfc/mfc.h"

class CInstallerFrame;

inline constexpr UINT IDD_FRESH = 143;

class CDlg_Fresh : public CDialog {
 public:
  CDlg_Fresh(CInstallerFrame* frame, CWnd* owner);

 protected:
  BOOL OnInitDialog() override;
  // Swallows the keys of setup's filter, so that no key ends the pop-up.
  BOOL PreTranslateMessage(MSG* message) override;
  // The pop-up ends only when its search has: the list it fills is read
  // once the search thread is gone.
  void OnOK() override;
  void OnCancel() override;
  LRESULT OnSearchFinished(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // Runs the frame's search and posts WM_SEARCH_FINISHED to the pop-up.
  static DWORD WINAPI RefreshSearchThreadProc(LPVOID popup);

  CInstallerFrame* m_pFrame;
  HANDLE m_hThread = nullptr;
};
