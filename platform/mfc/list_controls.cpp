#include "platform/mfc/list_controls.h"

#include "platform/mfc/owner_draw.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {

// Reads item `index` with the control's length and text messages.
void ReadItemText(HWND control, UINT lengthMessage, UINT textMessage, int index, CString& text) {
  const auto length = static_cast<int>(SendMessageW(control, lengthMessage, static_cast<WPARAM>(index), 0));
  if (length < 0) {
    text.Empty();
    return;
  }
  LPWSTR buffer = text.GetBufferSetLength(length);
  const auto copied = static_cast<int>(
      SendMessageW(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
  text.ReleaseBuffer(copied < 0 ? 0 : copied);
}

}  // namespace

void CComboBox::GetLBText(int index, CString& text) const {
  ReadItemText(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, text);
}

void CListBox::GetText(int index, CString& text) const {
  ReadItemText(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, index, text);
}

namespace {

// WM_MEASUREITEM reaches the control's own MeasureItem; other messages as
// for any control that draws itself.
template <typename Control>
BOOL OwnerDrawn(Control& control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_MEASUREITEM) return korla::mfc::DrawnByItself(control, message, wParam, lParam, result);
  control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  *result = TRUE;
  return TRUE;
}

}  // namespace

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return OwnerDrawn(*this, message, wParam, lParam, result);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return OwnerDrawn(*this, message, wParam, lParam, result);
}
