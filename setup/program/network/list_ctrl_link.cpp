/*
 * A list control whose cells can carry link targets. Each cell's CLinkItem is kept in a map keyed
 * by text such as "3 x 1"; the control owns these items and deletes them when a cell is replaced
 * and in its destructor. The link look and the plain look choose each cell's colour and font when
 * it is drawn. Activating a cell finds the row under the point, opens that cell's target through
 * the shell and marks it visited.
 */
#include "setup/program/network/list_ctrl_link.h"

#include "platform/shell/shell_execute.h"

namespace {

// The map's key of a cell, such as "3 x 1".
std::u16string CellKey(int item, int subItem) {
  const std::string key = std::to_string(item) + " x " + std::to_string(subItem);
  // The key is made only of ASCII digits, spaces and "x", so widening each char is enough.
  return std::u16string(key.begin(), key.end());
}

}  // namespace

BEGIN_MESSAGE_MAP(CListCtrlLink, CListCtrl)
ON_NOTIFY_REFLECT(LVN_ITEMACTIVATE, &CListCtrlLink::OnItemActivate)
END_MESSAGE_MAP()

CListCtrlLink::~CListCtrlLink() {
  // The map holds raw pointers, so every stored item is deleted here before the map is emptied.
  POSITION position = m_cells.GetStartPosition();
  while (position) {
    CString key;
    CObject* link = nullptr;
    m_cells.GetNextAssoc(position, key, link);
    delete link;
  }
  m_cells.RemoveAll();
}

void CListCtrlLink::SetupLinks() {
  m_hArrow = LoadCursorW(nullptr, IDC_ARROW);
  SendMessageW(m_hWnd, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&m_itemZero));
  // The view is forced to report style, whatever style the list was created with.
  SetWindowLongW(m_hWnd, GWL_STYLE, (GetWindowLongW(m_hWnd, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_REPORT);
  SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
  SetFocus();
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(m_hWnd, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  m_plainLook.m_bUnderline = FALSE;
  m_plainLook.m_crLink = 0;
  m_plainLook.m_crVisited = 0;
  // Plain cells show the arrow cursor, or the hand cursor if the arrow fails to load.
  m_plainLook.m_hCursor = m_hArrow ? m_hArrow : LoadCursorW(nullptr, IDC_HAND);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), sizeof font, &font);
  // Both fonts copy the list's current font and differ only in underline; each is created only
  // once, however often SetupLinks runs.
  if (!m_linkFont.GetSafeHandle()) {
    font.lfUnderline = static_cast<BYTE>(m_linkLook.m_bUnderline);
    m_linkFont.CreateFontIndirect(&font);
  }
  if (!m_plainFont.GetSafeHandle()) {
    font.lfUnderline = static_cast<BYTE>(m_plainLook.m_bUnderline);
    m_plainFont.CreateFontIndirect(&font);
  }
}

int CListCtrlLink::InsertLinkItem(int index, LPCWSTR text) {
  const int inserted = InsertItem(index, text);
  // Column 0 gets a plain item with an empty target, so activating it opens nothing.
  if (inserted >= 0) SetCellItem(inserted, 0, new CLinkItem(u"", &m_plainLook));
  return inserted;
}

BOOL CListCtrlLink::SetLinkItemText(int item, int subItem, LPCWSTR text, LPCWSTR target) {
  const BOOL set = SetItemText(item, subItem, text);
  const bool link = target && target[0];
  // A null or empty target gives a plain cell, not a link.
  SetCellItem(item, subItem, new CLinkItem(link ? target : u"", link ? &m_linkLook : &m_plainLook));
  return set;
}

void CListCtrlLink::SetCellItem(int item, int subItem, CLinkItem* link) {
  const std::u16string key = CellKey(item, subItem);
  // Indexing adds a null entry for a new key; the old item is deleted unless it is the very
  // pointer being stored, so storing the same item twice does not free it.
  CObject*& stored = m_cells[key.c_str()];
  if (stored != link) delete stored;
  stored = link;
}

CLinkItem* CListCtrlLink::GetCellItem(int item, int subItem) const {
  CObject* link = nullptr;
  return m_cells.Lookup(CellKey(item, subItem).c_str(), link) ? static_cast<CLinkItem*>(link) : nullptr;
}

COLORREF CListCtrlLink::TextColourOf(const CLinkItem& link) const {
  // An item with no look is drawn in colour 0.
  if (!link.m_pProperties) return 0;
  return link.m_bVisited ? link.m_pProperties->m_crVisited : link.m_pProperties->m_crLink;
}

HFONT CListCtrlLink::FontOf(const CLinkItem& link) const {
  // An item with no look falls back to the link font.
  return !link.m_pProperties || link.m_pProperties->m_bUnderline ? static_cast<HFONT>(m_linkFont) : static_cast<HFONT>(m_plainFont);
}

int CListCtrlLink::RowAt(LONG y) const {
  const int count = GetItemCount();
  // The scan starts at the top visible row and gives -1 when y lies below the last row;
  // LVM_GETITEMRECT reads its rectangle kind from the left field, hence LVIR_BOUNDS there.
  for (int row = static_cast<int>(SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0)); row >= 0 && row < count; ++row) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    if (SendMessageW(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds)) && y >= bounds.top &&
        y < bounds.bottom)
      return row;
  }
  return -1;
}

void CListCtrlLink::OnItemActivate(NMHDR* notify, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(notify);
  *result = 0;
  if (activate->uChanged == 4) return;
  // A point below the last row activates nothing.
  const int row = RowAt(activate->ptAction.y);
  // The row is found from the point's y, not from the notification's item.
  CLinkItem* link = row >= 0 ? GetCellItem(row, activate->iSubItem) : nullptr;
  if (link && !link->m_target.empty()) {
    ShellExecuteW(m_hWnd, nullptr, link->m_target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The visited flag switches the cell to its look's visited colour, and Invalidate makes that
    // show on the next paint.
    link->m_bVisited = TRUE;
    Invalidate();
  }
  *result = 1;
}
