// CDialog: a dialog box from a template of the current resource handle,
// modal (DoModal, with the library's own loop so that PreTranslateMessage
// sees every message) or modeless (Create). IDOK and IDCANCEL go to OnOK and
// OnCancel; OnInitDialog and OnOK exchange the dialog's data.
#pragma once

#include "platform/mfc/wnd.h"

class KORLA_EXPORT CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);

  // The result given to EndDialog, or -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* message) override;

  LPCWSTR m_lpszTemplateName = nullptr;  // a name or MAKEINTRESOURCE id
  CWnd* m_pParentWnd = nullptr;

 protected:
  // Makes the window from the template; the owner is given.
  BOOL CreateFromTemplate(HWND owner);

 private:
  // Ended before its modal loop began (in OnInitDialog), with this result.
  bool ended_ = false;
  int endResult_ = -1;
 protected:

  DECLARE_MESSAGE_MAP()
};

class KORLA_EXPORT CDialogEx : public CDialog {
  DECLARE_DYNAMIC(CDialogEx)
 public:
  CDialogEx() = default;
  explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
};

// The dialog procedure of the library's dialogs.
KORLA_EXPORT INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
