#include "platform/mfc/list_ctrl.h"

#include "platform/mfc/owner_draw.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

int CListCtrl::InsertColumn(int column, LPCWSTR heading, int format, int width) {
  LVCOLUMNW info{};
  info.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | (width >= 0 ? LVCF_WIDTH : 0);
  info.fmt = format;
  info.cx = width;
  info.pszText = const_cast<LPWSTR>(heading);
  info.iSubItem = column;
  return static_cast<int>(
      SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)));
}

int CListCtrl::InsertItem(int item, LPCWSTR text) {
  LVITEMW info{};
  info.mask = LVIF_TEXT;
  info.iItem = item;
  info.pszText = const_cast<LPWSTR>(text);
  return static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text) {
  LVITEMW info{};
  info.iSubItem = subItem;
  info.pszText = const_cast<LPWSTR>(text);
  return static_cast<BOOL>(
      SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  // Asks with a growing buffer until the text fits with room to spare.
  CString text;
  for (int size = 256;; size *= 2) {
    LVITEMW info{};
    info.iSubItem = subItem;
    info.cchTextMax = size;
    info.pszText = text.GetBufferSetLength(size);
    const auto length = static_cast<int>(
        SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
    text.ReleaseBuffer(length < 0 ? 0 : length);
    if (length < size - 1) return text;
  }
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEMW info{};
  info.mask = LVIF_PARAM;
  info.iItem = item;
  info.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&info)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMW info{};
  info.mask = LVIF_PARAM;
  info.iItem = item;
  SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
  return static_cast<DWORD_PTR>(info.lParam);
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return korla::mfc::DrawnByItself(*this, message, wParam, lParam, result);
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const {
  rect.top = subItem;
  rect.left = area;
  return static_cast<BOOL>(SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  header_.m_hWnd = reinterpret_cast<HWND>(SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
  return header_.m_hWnd ? &header_ : nullptr;
}
