#include "platform/mfc/data_exchange.h"

#include <type_traits>

#include "platform/kernel/strings.h"
#include "platform/mfc/message_box.h"
#include "platform/mfc/wnd.h"
#include "platform/user/controls.h"

HWND CDataExchange::PrepareCtrl(int id) {
  lastControl_ = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  return lastControl_;
}

void CDataExchange::Fail(LPCWSTR message) {
  if (m_bFailed) return;
  m_bFailed = TRUE;
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  if (lastControl_) {
    ::SetFocus(lastControl_);
    SendMessageW(lastControl_, EM_SETSEL, 0, -1);
  }
}

namespace {

// The control's text as a whole number, or false.
bool ReadNumber(CDataExchange* dx, int id, bool isSigned, LONG64& value) {
  CString text;
  dx->m_pDlgWnd->GetDlgItemText(id, text);
  text.Trim();
  char16_t* end = nullptr;
  const std::u16string digits(text.View());
  if (digits.empty()) return false;
  value = isSigned ? static_cast<LONG64>(wcstol(digits.c_str(), &end, 10))
                   : static_cast<LONG64>(wcstoul(digits.c_str(), &end, 10));
  if (!isSigned && digits[0] == u'-') return false;
  return end && *end == 0;
}

template <class Number>
void ExchangeNumber(CDataExchange* dx, int id, Number& value, const char16_t* format, const char16_t* failure) {
  if (dx->m_bFailed) return;
  dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    dx->m_pDlgWnd->SetDlgItemText(id, korla::text::Format(format, value).c_str());
    return;
  }
  LONG64 number = 0;
  if (ReadNumber(dx, id, std::is_signed_v<Number>, number))
    value = static_cast<Number>(number);
  else
    dx->Fail(failure);
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  if (dx->m_bFailed) return;
  dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    dx->m_pDlgWnd->GetDlgItemText(id, value);
  else
    dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  ExchangeNumber(dx, id, value, u"%d", u"Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  ExchangeNumber(dx, id, value, u"%u", u"Please enter a positive integer.");
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (dx->m_bFailed) return;
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
  else
    SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  if (dx->m_bFailed) return;
  HWND first = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  // The group runs from the first button to the next control that starts a group.
  int index = 0;
  for (HWND button = first; button; button = GetWindow(button, GW_HWNDNEXT)) {
    if (button != first && (GetWindowLongW(button, GWL_STYLE) & WS_GROUP)) break;
    const auto style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK;
    if (style != BS_RADIOBUTTON && style != BS_AUTORADIOBUTTON) continue;
    if (dx->m_bSaveAndValidate) {
      if (SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd || dx->m_bFailed) return;
  control.SubclassWindow(dx->PrepareCtrl(id));
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  if (dx->m_bFailed) return;
  if (!dx->m_bSaveAndValidate) {
    SendMessageW(dx->LastControl(), EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    return;
  }
  if (value.GetLength() > maxChars)
    dx->Fail(korla::text::Format(u"Enter no more than %d characters.", maxChars).c_str());
}
