/*
 * Starts a worker thread in OnInitDialog that runs the frame's network search and posts
 * WM_SEARCH_FINISHED when done. The handler for that message waits for the thread, closes its
 * handle and ends the dialog. While the thread handle is set, OK and Cancel do nothing.
 */
#include "setup/program/network/fresh_dlg.h"

#include "setup/program/shared/key_filter.h"
#include "setup/program/install/installer_frame.h"
#include "setup/program/shared/window_messages.h"

BEGIN_MESSAGE_MAP(CDlg_Fresh, CDialog)
ON_MESSAGE(WM_SEARCH_FINISHED, &CDlg_Fresh::OnSearchFinished)
END_MESSAGE_MAP()

CDlg_Fresh::CDlg_Fresh(CInstallerFrame* frame, CWnd* owner) : CDialog(IDD_FRESH, owner), m_pFrame(frame) {}

BOOL CDlg_Fresh::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hThread = CreateThread(nullptr, 0, &RefreshSearchThreadProc, this, 0, nullptr);
  // If the thread cannot be created, the pop-up ends at once; its null handle also leaves OK and
  // Cancel working.
  if (!m_hThread) EndDialog(IDOK);
  return TRUE;
}

BOOL CDlg_Fresh::PreTranslateMessage(MSG* message) {
  if (setup::IsFilteredKey(*message)) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

void CDlg_Fresh::OnOK() {
  if (!m_hThread) CDialog::OnOK();
}

void CDlg_Fresh::OnCancel() {
  if (!m_hThread) CDialog::OnCancel();
}

DWORD WINAPI CDlg_Fresh::RefreshSearchThreadProc(LPVOID parameter) {
  auto* popup = static_cast<CDlg_Fresh*>(parameter);
  // The pop-up lives until this thread has ended, so the window is its own.
  const HWND window = popup->m_hWnd;
  popup->m_pFrame->SearchNetworkPrinters();
  PostMessageW(window, WM_SEARCH_FINISHED, 0, 0);
  return 0;
}

LRESULT CDlg_Fresh::OnSearchFinished(WPARAM, LPARAM) {
  if (m_hThread) {
    // The thread posts only after its search returns, so this wait is short, and the dialog never
    // ends while the search is still running.
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  EndDialog(IDOK);
  return 0;
}
