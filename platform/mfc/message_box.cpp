#include "platform/mfc/message_box.h"

#include "platform/mfc/win_app.h"
#include "platform/mfc/wnd.h"

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : GetActiveWindow();
  if (owner && !IsWindowEnabled(owner)) owner = GetActiveWindow();
  return MessageBoxW(owner, text, app ? app->m_pszAppName : nullptr, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(textId);
  return AfxMessageBox(text, type, helpId);
}
