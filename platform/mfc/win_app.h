// CWinApp: the one application object of a program or of an MFC-style DLL.
// Constructing it makes it the application of the module being started: the
// program, or the DLL whose constructors are running (see korla_mfc_dll).
#pragma once

#include <string>

#include "platform/mfc/module_state.h"
#include "platform/resources/resources.h"
#include "platform/mfc/win_thread.h"

class KORLA_EXPORT CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  BOOL InitInstance() override;
  // The name under HKEY_CURRENT_USER\Software that settings would go to;
  // nothing is stored by the library itself.
  void SetRegistryKey(LPCWSTR key);
  // An icon of the resource module (AfxGetResourceHandle), at the system's size, shared.
  HICON LoadIcon(UINT id) const { return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)); }
  HICON LoadIcon(LPCWSTR name) const { return ::LoadIconW(AfxGetResourceHandle(), name); }
  // One of the system's icons (IDI_*).
  HICON LoadStandardIcon(LPCWSTR name) const { return ::LoadIconW(nullptr, name); }
  // Hides the main window and the pop-ups it owns and puts it at the bottom
  // of the z-order, without activating another window.
  void HideApplication();

  HINSTANCE m_hInstance = nullptr;
  LPWSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = 0;
  LPCWSTR m_pszAppName = nullptr;
  LPCWSTR m_pszRegistryKey = nullptr;

 private:
  AFX_MODULE_STATE* module_;
  std::u16string appName_, registryKey_;
};
