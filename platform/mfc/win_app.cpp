#include "platform/mfc/win_app.h"

#include "platform/kernel/text.h"
#include "platform/mfc/module_start.h"
#include "platform/mfc/wnd.h"
#include "platform/user/window.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCWSTR appName) : module_(korla::mfc::ModuleBeingStarted()) {
  module_->m_pCurrentWinApp = this;
  if (appName) {
    appName_ = korla::text::View(appName);
    m_pszAppName = appName_.c_str();
  }
}

CWinApp::~CWinApp() {
  if (module_->m_pCurrentWinApp == this) module_->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

void CWinApp::SetRegistryKey(LPCWSTR key) {
  registryKey_ = korla::text::View(key);
  m_pszRegistryKey = registryKey_.c_str();
}

void CWinApp::HideApplication() {
  HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  if (!main) return;
  ::ShowOwnedPopups(main, FALSE);
  ::ShowWindow(main, SW_HIDE);
  ::SetWindowPos(main, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
