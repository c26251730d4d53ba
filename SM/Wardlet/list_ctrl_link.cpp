/*
 * An owner-drawn report list whose first column holds printer names that may act as links.
 * AddEntry attaches a heap PrinterRowData to each row, and DeleteAllRows frees it. DrawItem paints
 * each cell and records in that data where the link text landed. IsOnLink tests the mouse against
 * that rectangle, both for the hand cursor and for clicks. A click on the link, or Enter or Space
 * on the focused row, reaches ActivateLink, which tells the parent. Until a row has been drawn its
 * link rectangle is empty, so it cannot be hit.
 */
#include "SM/Wardlet/list_ctrl_link.h"

#include <cstdlib>

#include "SM/common/status_messages.h"

namespace korla::wardlet {
namespace {

// Text too wide for its cell ends in an ellipsis, and an ampersand is drawn as itself.
constexpr UINT kTextFormat = DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr COLORREF kLinkColor = RGB(0, 0, 255);

LONG TextWidth(HDC dc, const CString& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
  return size.cx;
}

void DrawCellText(HDC dc, const CString& text, RECT cell) { DrawTextW(dc, text, -1, &cell, kTextFormat); }

}  // namespace

BEGIN_MESSAGE_MAP(CListCtrlLink, CListCtrl)
ON_WM_MEASUREITEM_REFLECT()
ON_MESSAGE(WM_SETFONT, &CListCtrlLink::OnSetFont)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_NOTIFY(HDN_ITEMCLICKW, 0, &CListCtrlLink::OnHeaderClick)
END_MESSAGE_MAP()

void CListCtrlLink::ActivateLink(int row) {
  // Hit tests and focus lookups yield -1 when there is no row.
  if (row < 0 || row >= GetItemCount()) return;
  const PrinterRowData* data = RowData(row);
  // Only a bLink of exactly 1 counts, and SendMessage returns after the parent has handled the
  // click.
  if (data && data->bLink == 1) GetParent()->SendMessage(sm::WM_LINK_CLICKED, static_cast<WPARAM>(row), 0);
}

int CListCtrlLink::GetFocusedItem() const {
  const int count = GetItemCount();
  for (int row = 0; row < count; ++row)
    if (SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED) return row;
  return -1;
}

bool CListCtrlLink::ShowsEntry(const PrinterListEntry& entry) const {
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = entry.szPrinterName;
  // Start index -1 searches from the first row, so only the first row with a matching name is
  // checked.
  const auto row = static_cast<int>(SendMessageW(m_hWnd, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  if (row < 0) return false;
  WCHAR first[kPrinterNameChars] = {};
  // Column 1 goes through a kPrinterNameChars buffer, so only its first kPrinterNameChars - 1
  // characters are compared.
  lstrcpynW(first, GetItemText(row, 1), kPrinterNameChars);
  return lstrcmpW(first, entry.szFirstText) == 0 && GetItemText(row, 2) == entry.szSecondText;
}

void CListCtrlLink::AddEntry(const PrinterListEntry& entry) {
  // The data is allocated before the insert and deleted if the insert fails.
  auto* data = new PrinterRowData{entry.byStatus != kStatusNotLinked ? 1u : 0u, {}};
  const int row = InsertItem(GetItemCount(), entry.szPrinterName);
  if (row < 0) {
    delete data;
    return;
  }
  SetItemText(row, 1, entry.szFirstText);
  SetItemText(row, 2, entry.szSecondText);
  // From here the row owns the data, and DeleteAllRows is where it is freed.
  SetItemData(row, reinterpret_cast<DWORD_PTR>(data));
}

void CListCtrlLink::DeleteAllRows() {
  const int count = GetItemCount();
  // The data is freed while the item data can still be read, because DeleteAllItems drops the
  // pointers.
  for (int row = 0; row < count; ++row) delete RowData(row);
  DeleteAllItems();
}

PrinterRowData* CListCtrlLink::RowData(int row) const { return reinterpret_cast<PrinterRowData*>(GetItemData(row)); }

void CListCtrlLink::MeasureItem(LPMEASUREITEMSTRUCT item) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), sizeof font, &font);
  // The row height is the font's character height plus 4 pixels; for example, lfHeight -13 gives
  // 17.
  item->itemHeight = static_cast<UINT>(std::abs(font.lfHeight) + 4);
}

LRESULT CListCtrlLink::OnSetFont(WPARAM, LPARAM) {
  // The list takes the font first. Reporting its unchanged size through WM_WINDOWPOSCHANGED then
  // makes the owner-drawn list ask MeasureItem again, so rows follow the new font.
  const LRESULT result = Default();
  CRect client;
  GetClientRect(&client);
  WINDOWPOS position{m_hWnd, nullptr, 0, 0, client.Width(), client.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER};
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  return result;
}

void CListCtrlLink::DrawItem(LPDRAWITEMSTRUCT item) {
  HDC dc = item->hDC;
  const int row = static_cast<int>(item->itemID);
  PrinterRowData* data = RowData(row);
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  for (int column = 0; column < columns; ++column) {
    RECT heading{};
    header->GetItemRect(column, &heading);
    // Cells follow the header's column rectangles, shifted by the row's left edge.
    RECT cell{item->rcItem.left + heading.left, item->rcItem.top, item->rcItem.left + heading.right, item->rcItem.bottom};
    FillRect(dc, &cell, white);
    const CString text = GetItemText(row, column);
    const bool empty = cell.right <= cell.left || cell.bottom <= cell.top;
    if (column == 0) {
      if (!empty && data && data->bLink == 1) {
        LOGFONTW look{};
        HFONT listFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
        GetObjectW(listFont, sizeof look, &look);
        look.lfUnderline = TRUE;
        // An underlined copy of the list font is made for each link drawn. It is deleted once the
        // old font is selected back.
        HFONT underlined = CreateFontIndirectW(&look);
        HGDIOBJ oldFont = SelectObject(dc, underlined);
        SetTextColor(dc, kLinkColor);
        DrawCellText(dc, text, cell);
        SetTextColor(dc, RGB(0, 0, 0));
        SelectObject(dc, oldFont);
        DeleteObject(underlined);
      } else if (!empty) {
        DrawCellText(dc, text, cell);
      }
      // The link area is cleared first, so a row whose name cell is now empty keeps no stale area
      // that IsOnLink could match.
      if (!data) continue;
      data->rcLink = RECT{};
      if (empty) continue;
      data->rcLink = cell;
      // The area covers only the drawn text. In a 120-pixel cell, a 70-pixel name ends at left +
      // 70, and a 200-pixel name ends at the cell edge.
      data->rcLink.right = std::min(cell.right, cell.left + TextWidth(dc, text));
      if (SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED)
        DrawFocusRect(dc, &data->rcLink);
    } else if (column == 1) {
      if (data) data->rcLink.right = std::min(data->rcLink.right, cell.left);
      if (!empty) DrawCellText(dc, text, cell);
    } else if (TextWidth(dc, text) <= cell.right - cell.left) {
      DrawCellText(dc, text, cell);
    }
  }
  SetBkMode(dc, oldMode);
}

int CListCtrlLink::HitRow(CPoint point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  return static_cast<int>(SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

bool CListCtrlLink::IsOnLink(int row, CPoint point) const {
  if (row < 0 || row >= GetItemCount()) return false;
  const PrinterRowData* data = RowData(row);
  // Only x is tested, with open bounds; the hit-tested row covers the vertical.
  return data && data->bLink == 1 && point.x > data->rcLink.left && point.x < data->rcLink.right;
}

void CListCtrlLink::OnMouseMove(UINT, CPoint point) {
  if (IsOnLink(HitRow(point), point)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

void CListCtrlLink::OnLButtonDown(UINT, CPoint point) {
  // A button-down that arrives while an earlier one is still being handled, for instance during
  // the parent's WM_LINK_CLICKED, is ignored.
  if (inLeftButton_) return;
  inLeftButton_ = TRUE;
  // The base handler is not called, so focus and the focused row are set here by hand.
  SetFocus();
  const int row = HitRow(point);
  LVITEMW state{};
  state.stateMask = LVIS_FOCUSED;
  if (row < 0 || row >= GetItemCount()) {
    // Index -1 with a zero state clears the focused state from every row.
    SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  } else {
    state.state = LVIS_FOCUSED;
    SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    // A click past the link text only focuses the row; Enter then opens it through
    // PreTranslateMessage.
    if (IsOnLink(row, point)) ActivateLink(row);
  }
  inLeftButton_ = FALSE;
}

BOOL CListCtrlLink::PreTranslateMessage(MSG* message) {
  // Enter and Space aimed at the list are caught before dispatch and are still passed to the base
  // afterwards.
  if (message->hwnd == m_hWnd && message->message == WM_KEYDOWN &&
      (message->wParam == VK_RETURN || message->wParam == VK_SPACE)) {
    const int row = GetFocusedItem();
    if (row != -1) ActivateLink(row);
  }
  return CListCtrl::PreTranslateMessage(message);
}

}  // namespace korla::wardlet
