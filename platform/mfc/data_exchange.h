// Dialog data exchange: DoDataExchange lists the fields of a dialog object
// and the controls they travel to (UpdateData(FALSE)) and from
// (UpdateData(TRUE)). A field that cannot be read tells the user, puts the
// focus on its control and fails the exchange.
#pragma once

#include "platform/mfc/wide_string.h"

class CWnd;

class KORLA_EXPORT CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  // The control `id`, remembered as the one a failure points at.
  HWND PrepareCtrl(int id);
  // Reports a failed field (text `message`) and ends the exchange.
  void Fail(LPCWSTR message);
  HWND LastControl() const { return lastControl_; }

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  BOOL m_bFailed = FALSE;

 private:
  HWND lastControl_ = nullptr;
};

// Each does nothing once the exchange has failed.
KORLA_EXPORT void DDX_Text(CDataExchange* dx, int id, CString& value);
KORLA_EXPORT void DDX_Text(CDataExchange* dx, int id, int& value);
KORLA_EXPORT void DDX_Text(CDataExchange* dx, int id, UINT& value);
// A check box: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
KORLA_EXPORT void DDX_Check(CDataExchange* dx, int id, int& value);
// A radio group starting at control `id`: index of the checked button, -1 for none.
KORLA_EXPORT void DDX_Radio(CDataExchange* dx, int id, int& value);
// Binds a control object to the control the first time.
KORLA_EXPORT void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The text has at most `maxChars` characters (and the edit control is limited to it).
KORLA_EXPORT void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
