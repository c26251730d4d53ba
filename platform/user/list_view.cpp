// The list view control ("SysListView32") in report view: a header control
// ("SysHeader32") with the columns' titles over rows of cells. Rows carry item data and a state (selected,
// focused, check box); every change of state asks the parent first
// (LVN_ITEMCHANGING) and tells it after (LVN_ITEMCHANGED). The parent may
// draw cells itself through NM_CUSTOMDRAW, or, with LVS_OWNERDRAWFIXED, whole
// rows (WM_MEASUREITEM for their height, WM_DRAWITEM for each row).
#include "platform/user/list_view.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/button_paint.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/header.h"
#include "platform/user/paint.h"
#include "platform/user/scrolling.h"

namespace korla::user {
namespace {

constexpr LONG kHeaderHeight = 20;
constexpr LONG kRowHeight = 17;
constexpr LONG kCheckWidth = 16;
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1), kChecked = INDEXTOSTATEIMAGEMASK(2);

struct Column {
  std::u16string text;
  int width = 0;
  int format = 0;
};

struct Row {
  std::vector<std::u16string> cells;  // by sub-item
  LPARAM param = 0;
  UINT state = 0;
  const std::u16string& Cell(int sub) const {
    static const std::u16string empty;
    return sub >= 0 && sub < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(sub)] : empty;
  }
};

struct ListViewState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD extended = 0;
  int top = 0;
  LONG rowHeight = kRowHeight;
  std::optional<COLORREF> background;  // LVM_SETBKCOLOR's, else the window colour
  HWND header = nullptr;
  HFONT font = nullptr;
  int anchor = -1;  // where a Shift click's range starts: the last row clicked without Shift
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(rows.size()); }
};

bool OwnerDrawn(HWND list) {
  auto style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
  return (style & LVS_OWNERDRAWFIXED) && (style & LVS_TYPEMASK) == LVS_REPORT;
}

LRESULT Notify(HWND list, NMHDR& header, UINT code) {
  header = NMHDR{list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), code};
  return SendMessageW(GetParent(list), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// `changed` is LVIF_STATE for a click on a row's check box.
LRESULT NotifyItem(HWND list, UINT code, int item, int sub = 0, POINT at = {}, UINT changed = 0) {
  NMITEMACTIVATE notify{};
  notify.iItem = item;
  notify.iSubItem = sub;
  notify.ptAction = at;
  notify.uChanged = changed;
  return Notify(list, notify.hdr, code);
}

// Changes a row's state under `mask`; false when the parent refused.
bool SetState(HWND list, ListViewState& state, int index, UINT value, UINT mask) {
  Row& row = state.rows[static_cast<std::size_t>(index)];
  UINT changed = (row.state & ~mask) | (value & mask);
  if (changed == row.state) return true;
  NMLISTVIEW notify{};
  notify.iItem = index;
  notify.uNewState = changed;
  notify.uOldState = row.state;
  notify.uChanged = LVIF_STATE;
  notify.lParam = row.param;
  if (Notify(list, notify.hdr, LVN_ITEMCHANGING)) return false;
  row.state = changed;
  Notify(list, notify.hdr, LVN_ITEMCHANGED);
  InvalidateRect(list, nullptr, TRUE);
  return true;
}

// LVM_SETITEMSTATE: selection in a single-selection list and the focus move
// away from the other rows.
bool ChangeState(HWND list, ListViewState& state, int index, UINT value, UINT mask) {
  UINT exclusive = LVIS_FOCUSED | ((GetWindowLongW(list, GWL_STYLE) & LVS_SINGLESEL) ? LVIS_SELECTED : 0);
  UINT taken = value & mask & exclusive;
  for (int i = 0; taken && index >= 0 && i < static_cast<int>(state.rows.size()); ++i)
    if (i != index && (state.rows[static_cast<std::size_t>(i)].state & taken)) SetState(list, state, i, 0, taken);
  if (index >= 0) return SetState(list, state, index, value, mask);
  for (int i = 0; i < static_cast<int>(state.rows.size()); ++i) SetState(list, state, i, value, mask);
  return true;
}

LONG ColumnLeft(const ListViewState& state, int column) {
  LONG x = 0;
  for (int i = 0; i < column; ++i) x += state.columns[static_cast<std::size_t>(i)].width;
  return x;
}

RECT RowRect(const ListViewState& state, int index) {
  LONG top = kHeaderHeight + (index - state.top) * state.rowHeight;
  return RECT{0, top, ColumnLeft(state, static_cast<int>(state.columns.size())), top + state.rowHeight};
}

RECT CellRect(const ListViewState& state, int index, int column) {
  RECT r = RowRect(state, index);
  r.left = ColumnLeft(state, column);
  r.right = r.left + (column < static_cast<int>(state.columns.size()) ? state.columns[static_cast<std::size_t>(column)].width : 0);
  if (column == 0 && (state.extended & LVS_EX_CHECKBOXES)) r.left += kCheckWidth;
  return r;
}

// Whole rows that fit under the header, at least one.
int Page(HWND list, const ListViewState& state) {
  RECT client{};
  GetClientRect(list, &client);
  return std::max<int>((client.bottom - kHeaderHeight) / state.rowHeight, 1);
}

// Keeps the top row where a page still fits and the vertical scroll bar,
// shown while the rows do not all fit, in step.
void UpdateScroll(HWND list, ListViewState& state) {
  int count = static_cast<int>(state.rows.size()), page = Page(list, state);
  state.top = std::clamp(state.top, 0, std::max(count - page, 0));
  if (!(GetWindowLongW(list, GWL_STYLE) & LVS_NOSCROLL)) ShowLines(list, SB_VERT, count, page, state.top, false);
  InvalidateRect(list, nullptr, TRUE);
}

LVHITTESTINFO HitTest(const ListViewState& state, POINT at) {
  LVHITTESTINFO hit{at, LVHT_NOWHERE, -1, 0, 0};
  if (at.y < kHeaderHeight || at.x < 0) return hit;
  int index = state.top + (at.y - kHeaderHeight) / state.rowHeight;
  if (!state.Valid(index)) return hit;
  for (int column = 0; column < static_cast<int>(state.columns.size()); ++column) {
    RECT cell = CellRect(state, index, column);
    if (at.x >= cell.right) continue;
    hit.iItem = index;
    hit.iSubItem = column;
    hit.flags = at.x < cell.left ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
    return hit;
  }
  return hit;
}

int CopyText(std::u16string_view text, LPWSTR to, int capacity) {
  return static_cast<int>(text::CopyTruncated(text, to, static_cast<std::size_t>(std::max(capacity, 0))));
}

int Find(const ListViewState& state, int start, const LVFINDINFOW& find) {
  for (int i = std::max(start + 1, 0); i < static_cast<int>(state.rows.size()); ++i) {
    const Row& row = state.rows[static_cast<std::size_t>(i)];
    if (find.flags & LVFI_PARAM) {
      if (row.param == find.lParam) return i;
      continue;
    }
    std::u16string_view wanted = find.psz ? text::View(find.psz) : std::u16string_view{};
    std::u16string_view text = row.Cell(0);
    if (find.flags & LVFI_PARTIAL) text = text.substr(0, wanted.size());
    if (text::EqualsNoCase(text, wanted)) return i;
  }
  return -1;
}

LRESULT InsertItem(HWND list, ListViewState& state, const LVITEMW& item) {
  if (item.iSubItem != 0 || item.iItem < 0) return -1;
  int index = std::min(item.iItem, static_cast<int>(state.rows.size()));
  Row row;
  if (item.mask & LVIF_TEXT) row.cells.emplace_back(item.pszText ? text::View(item.pszText) : u"");
  if (item.mask & LVIF_PARAM) row.param = item.lParam;
  if (item.mask & LVIF_STATE) row.state = item.state & item.stateMask;
  if ((state.extended & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= kUnchecked;
  state.rows.insert(state.rows.begin() + index, std::move(row));
  NotifyItem(list, LVN_INSERTITEM, index);
  UpdateScroll(list, state);
  return index;
}

bool SetItem(HWND list, ListViewState& state, const LVITEMW& item) {
  if (!state.Valid(item.iItem) || item.iSubItem < 0) return false;
  Row& row = state.rows[static_cast<std::size_t>(item.iItem)];
  if (item.mask & LVIF_TEXT) {
    if (row.cells.size() <= static_cast<std::size_t>(item.iSubItem)) row.cells.resize(static_cast<std::size_t>(item.iSubItem) + 1);
    row.cells[static_cast<std::size_t>(item.iSubItem)] = item.pszText ? text::View(item.pszText) : u"";
    InvalidateRect(list, nullptr, TRUE);
  }
  if (item.iSubItem != 0) return true;
  if (item.mask & LVIF_PARAM) row.param = item.lParam;
  return !(item.mask & LVIF_STATE) || SetState(list, state, item.iItem, item.state, item.stateMask);
}

bool GetItem(const ListViewState& state, LVITEMW& item) {
  if (!state.Valid(item.iItem)) return false;
  const Row& row = state.rows[static_cast<std::size_t>(item.iItem)];
  if (item.mask & LVIF_TEXT) CopyText(row.Cell(item.iSubItem), item.pszText, item.cchTextMax);
  if (item.mask & LVIF_PARAM) item.lParam = row.param;
  if (item.mask & LVIF_STATE) item.state = row.state & item.stateMask;
  return true;
}

// The top row stays one of the rows for the parent, which may ask while the
// next rows go; the caller brings the view in step after (UpdateScroll).
void DeleteItem(HWND list, ListViewState& state, int index) {
  NMLISTVIEW notify{};
  notify.iItem = index;
  notify.lParam = state.rows[static_cast<std::size_t>(index)].param;
  Notify(list, notify.hdr, LVN_DELETEITEM);
  state.rows.erase(state.rows.begin() + index);
  state.top = std::clamp(state.top, 0, std::max(static_cast<int>(state.rows.size()) - 1, 0));
  InvalidateRect(list, nullptr, TRUE);
}

// Every row goes, each told to the parent unless it declined; the caller
// brings the view in step after, as for DeleteItem.
void DeleteAll(HWND list, ListViewState& state) {
  NMLISTVIEW notify{};
  notify.iItem = -1;
  bool quiet = Notify(list, notify.hdr, LVN_DELETEALLITEMS);  // TRUE: no LVN_DELETEITEM for each
  while (!state.rows.empty()) {
    if (quiet) state.rows.pop_back();
    else DeleteItem(list, state, static_cast<int>(state.rows.size()) - 1);
  }
}

// The header shows the columns' titles and widths as they now are.
void SyncHeader(const ListViewState& state) {
  while (SendMessageW(state.header, HDM_DELETEITEM, 0, 0)) {
  }
  for (std::size_t i = 0; i < state.columns.size(); ++i) {
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = const_cast<LPWSTR>(state.columns[i].text.c_str());
    item.cxy = state.columns[i].width;
    item.fmt = state.columns[i].format;
    SendMessageW(state.header, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
}

// A press selects the row under it alone (none on empty space). Without
// LVS_SINGLESEL, Ctrl toggles the row and keeps the others, and Shift selects
// the rows from the anchor to it (keeping the others too with Ctrl).
void SelectByClick(HWND list, ListViewState& state, int hit, WPARAM keys) {
  bool several = !(GetWindowLongW(list, GWL_STYLE) & LVS_SINGLESEL);
  bool control = several && (keys & MK_CONTROL), shift = several && (keys & MK_SHIFT) && state.Valid(state.anchor);
  if (hit < 0) {
    for (int i = 0; !control && i < static_cast<int>(state.rows.size()); ++i) SetState(list, state, i, 0, LVIS_SELECTED);
    return;
  }
  int from = shift ? std::min(state.anchor, hit) : hit, to = shift ? std::max(state.anchor, hit) : hit;
  for (int i = 0; i < static_cast<int>(state.rows.size()); ++i)
    if (i < from || i > to) SetState(list, state, i, 0, LVIS_FOCUSED | (control ? 0 : LVIS_SELECTED));
  if (control && !shift) {
    bool selected = state.rows[static_cast<std::size_t>(hit)].state & LVIS_SELECTED;
    SetState(list, state, hit, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    for (int i = from; i <= to; ++i) SetState(list, state, i, LVIS_SELECTED | (i == hit ? LVIS_FOCUSED : 0), LVIS_SELECTED | LVIS_FOCUSED);
  }
  if (!shift) state.anchor = hit;
}

void Click(HWND list, ListViewState& state, POINT at, bool twice, WPARAM keys) {
  SetFocus(list);
  LVHITTESTINFO hit = HitTest(state, at);
  bool checkBox = hit.iItem >= 0 && hit.flags == LVHT_ONITEMSTATEICON && (state.extended & LVS_EX_CHECKBOXES);
  if (!twice) {
    if (checkBox) {
      UINT check = state.rows[static_cast<std::size_t>(hit.iItem)].state & LVIS_STATEIMAGEMASK;
      SetState(list, state, hit.iItem, check == kChecked ? kUnchecked : kChecked, LVIS_STATEIMAGEMASK);
    }
    SelectByClick(list, state, hit.iItem, keys);
  }
  UINT changed = checkBox ? LVIF_STATE : 0;
  NotifyItem(list, twice ? NM_DBLCLK : NM_CLICK, hit.iItem, hit.iSubItem, at, changed);
  bool activates = twice != ((state.extended & LVS_EX_ONECLICKACTIVATE) != 0);
  if (hit.iItem >= 0 && activates) NotifyItem(list, LVN_ITEMACTIVATE, hit.iItem, hit.iSubItem, at, changed);
}

void MoveSelection(HWND list, ListViewState& state, int step) {
  int focused = -1;
  for (int i = 0; i < static_cast<int>(state.rows.size()); ++i)
    if (state.rows[static_cast<std::size_t>(i)].state & LVIS_FOCUSED) focused = i;
  int target = std::clamp(focused + step, 0, static_cast<int>(state.rows.size()) - 1);
  if (!state.Valid(target)) return;
  for (int i = 0; i < static_cast<int>(state.rows.size()); ++i)
    if (i != target) SetState(list, state, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  SetState(list, state, target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  state.anchor = target;
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(target), FALSE);
}

// Asks the parent about one stage of drawing (NM_CUSTOMDRAW).
LRESULT CustomDraw(HWND list, NMLVCUSTOMDRAW& draw, DWORD stage) {
  draw.nmcd.dwDrawStage = stage;
  return Notify(list, draw.nmcd.hdr, NM_CUSTOMDRAW);
}

void PaintRow(HWND list, const ListViewState& state, HDC dc, int index, bool askItems) {
  const Row& row = state.rows[static_cast<std::size_t>(index)];
  bool chosen = (row.state & LVIS_SELECTED) && (GetFocus() == list || (GetWindowLongW(list, GWL_STYLE) & LVS_SHOWSELALWAYS));
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = RowRect(state, index);
  draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(index);
  draw.nmcd.uItemState = row.state;
  draw.nmcd.lItemlParam = row.param;
  draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
  draw.clrTextBk = GetSysColor(COLOR_WINDOW);
  LRESULT itemAnswer = askItems ? CustomDraw(list, draw, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
  if (itemAnswer & CDRF_SKIPDEFAULT) return;
  // The colours the parent chose for the row; a cell it draws lit keeps the highlight.
  const COLORREF rowText = draw.clrText, rowBack = draw.clrTextBk;
  // The highlight covers the whole row with LVS_EX_FULLROWSELECT, else the first cell.
  bool fullRow = (state.extended & LVS_EX_FULLROWSELECT) != 0;
  RECT lit = fullRow ? draw.nmcd.rc : CellRect(state, index, 0);
  if (chosen) FillRect(dc, &lit, GetSysColorBrush(COLOR_HIGHLIGHT));
  if (state.extended & LVS_EX_CHECKBOXES) {
    LONG top = draw.nmcd.rc.top + (state.rowHeight - kCheckBoxSize) / 2;
    RECT box{2, top, 2 + kCheckBoxSize, top + kCheckBoxSize};
    DrawCheckBox(dc, box, (row.state & LVIS_STATEIMAGEMASK) == kChecked ? BST_CHECKED : BST_UNCHECKED);
  }
  for (int column = 0; column < static_cast<int>(state.columns.size()); ++column) {
    bool litCell = chosen && (fullRow || column == 0);
    draw.clrText = litCell ? GetSysColor(COLOR_HIGHLIGHTTEXT) : rowText;
    draw.clrTextBk = litCell ? GetSysColor(COLOR_HIGHLIGHT) : rowBack;
    draw.iSubItem = column;
    int saved = SaveDC(dc);
    LRESULT answer = (itemAnswer & CDRF_NOTIFYSUBITEMDRAW) ? CustomDraw(list, draw, CDDS_ITEMPREPAINT | CDDS_SUBITEM) : itemAnswer;
    if (!(answer & CDRF_SKIPDEFAULT)) {
      RECT cell = CellRect(state, index, column);
      cell.left += 4;
      SetTextColor(dc, draw.clrText);
      const auto& text = row.Cell(column);
      // A text too wide for its column ends in an ellipsis.
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    RestoreDC(dc, saved);
  }
}

// Asks the parent to draw a row of an owner-drawn report (WM_DRAWITEM).
void DrawOwnerRow(HWND list, const ListViewState& state, HDC dc, int index) {
  const Row& row = state.rows[static_cast<std::size_t>(index)];
  UINT itemState = ((row.state & LVIS_SELECTED) ? ODS_SELECTED : 0u) |
                   ((row.state & LVIS_FOCUSED) && GetFocus() == list ? ODS_FOCUS : 0u);
  DRAWITEMSTRUCT draw{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(list)), static_cast<UINT>(index), ODA_DRAWENTIRE,
                      itemState, list, dc, RowRect(state, index), static_cast<ULONG_PTR>(row.param)};
  int saved = SaveDC(dc);
  SendMessageW(GetParent(list), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
  RestoreDC(dc, saved);
}

// Asks the parent for the rows' height of an owner-drawn report
// (WM_MEASUREITEM); the page of rows changes with it.
void MeasureRows(HWND list, ListViewState& state) {
  if (!OwnerDrawn(list)) return;
  MEASUREITEMSTRUCT measure{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(list)), 0, 0,
                            static_cast<UINT>(state.rowHeight), 0};
  SendMessageW(GetParent(list), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  state.rowHeight = std::max<LONG>(static_cast<LONG>(measure.itemHeight), 1);
  UpdateScroll(list, state);
}

void Paint(HWND list, const ListViewState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(list, &paint);
  RECT client{};
  GetClientRect(list, &client);
  HBRUSH background = CreateSolidBrush(state.background.value_or(GetSysColor(COLOR_WINDOW)));
  FillRect(dc, &client, background);
  DeleteObject(background);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  if (OwnerDrawn(list)) {
    for (int i = state.top; i < static_cast<int>(state.rows.size()) && RowRect(state, i).top < client.bottom; ++i)
      DrawOwnerRow(list, state, dc, i);
    SelectObject(dc, old);
    EndPaint(list, &paint);
    return;
  }
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = client;
  bool askItems = CustomDraw(list, draw, CDDS_PREPAINT) & CDRF_NOTIFYITEMDRAW;
  for (int i = state.top; i < static_cast<int>(state.rows.size()) && RowRect(state, i).top < client.bottom; ++i)
    PaintRow(list, state, dc, i, askItems);
  SelectObject(dc, old);
  EndPaint(list, &paint);
}

LRESULT ColumnMessage(ListViewState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  auto index = static_cast<int>(static_cast<INT>(wParam));
  bool valid = index >= 0 && index < static_cast<int>(state.columns.size());
  auto* given = reinterpret_cast<LVCOLUMNW*>(lParam);
  switch (message) {
    case LVM_INSERTCOLUMNW: {
      if (!given || index < 0) return -1;
      index = std::min(index, static_cast<int>(state.columns.size()));
      state.columns.insert(state.columns.begin() + index, Column{});
      [[fallthrough]];
    }
    case LVM_SETCOLUMNW: {
      if (!given || index < 0 || index >= static_cast<int>(state.columns.size())) return message == LVM_SETCOLUMNW ? FALSE : -1;
      Column& column = state.columns[static_cast<std::size_t>(index)];
      if (given->mask & LVCF_TEXT) column.text = given->pszText ? text::View(given->pszText) : u"";
      if (given->mask & LVCF_WIDTH) column.width = std::max(given->cx, 0);
      if (given->mask & LVCF_FMT) column.format = given->fmt;
      return message == LVM_SETCOLUMNW ? TRUE : index;
    }
    case LVM_GETCOLUMNW: {
      if (!given || !valid) return FALSE;
      const Column& column = state.columns[static_cast<std::size_t>(index)];
      if (given->mask & LVCF_TEXT) CopyText(column.text, given->pszText, given->cchTextMax);
      if (given->mask & LVCF_WIDTH) given->cx = column.width;
      if (given->mask & LVCF_FMT) given->fmt = column.format;
      if (given->mask & LVCF_SUBITEM) given->iSubItem = index;
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      return valid ? state.columns[static_cast<std::size_t>(index)].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (!valid) return FALSE;
      state.columns[static_cast<std::size_t>(index)].width = std::max(static_cast<int>(static_cast<short>(LOWORD(lParam))), 0);
      return TRUE;
    case LVM_DELETECOLUMN:
      if (!valid) return FALSE;
      state.columns.erase(state.columns.begin() + index);
      for (Row& row : state.rows)
        if (index < static_cast<int>(row.cells.size())) row.cells.erase(row.cells.begin() + index);
      return TRUE;
  }
  return 0;
}

LRESULT CALLBACK ListViewProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<ListViewState>(list, message);
  if (!state) return DefWindowProcW(list, message, wParam, lParam);
  if (message == WM_SETFONT && state->header) SendMessageW(state->header, WM_SETFONT, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  auto index = static_cast<int>(static_cast<INT>(wParam));
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  switch (message) {
    case LVM_INSERTCOLUMNW:
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNW:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH:
    case LVM_DELETECOLUMN: {
      LRESULT answer = ColumnMessage(*state, message, wParam, lParam);
      if (message != LVM_GETCOLUMNW && message != LVM_GETCOLUMNWIDTH) SyncHeader(*state);
      InvalidateRect(list, nullptr, TRUE);
      return answer;
    }
    case LVM_INSERTITEMW: return item ? InsertItem(list, *state, *item) : -1;
    case LVM_SETITEMW: return item && SetItem(list, *state, *item);
    case LVM_GETITEMW: return item && GetItem(*state, *item);
    case LVM_SETITEMTEXTW:
      if (!item) return FALSE;
      item->iItem = index;
      item->mask = LVIF_TEXT;
      return SetItem(list, *state, *item);
    case LVM_GETITEMTEXTW:
      if (!item || !state->Valid(index)) return 0;
      return CopyText(state->rows[static_cast<std::size_t>(index)].Cell(item->iSubItem), item->pszText, item->cchTextMax);
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(state->rows.size());
    case LVM_DELETEITEM:
      if (!state->Valid(index)) return FALSE;
      DeleteItem(list, *state, index);
      UpdateScroll(list, *state);
      return TRUE;
    case LVM_DELETEALLITEMS:
      DeleteAll(list, *state);
      UpdateScroll(list, *state);
      return TRUE;
    case LVM_SETITEMSTATE:
      if (!item || (index != -1 && !state->Valid(index))) return FALSE;
      return ChangeState(list, *state, index, item->state, item->stateMask);
    case LVM_GETITEMSTATE:
      return state->Valid(index) ? state->rows[static_cast<std::size_t>(index)].state & static_cast<UINT>(lParam) : 0;
    case LVM_GETNEXTITEM: {
      auto flags = static_cast<UINT>(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
      for (int i = std::max(index + 1, 0); i < static_cast<int>(state->rows.size()); ++i)
        if ((state->rows[static_cast<std::size_t>(i)].state & flags) == flags) return i;
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(state->rows.begin(), state->rows.end(), [](const Row& row) { return row.state & LVIS_SELECTED; });
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!compare) return FALSE;
      // The comparison may ask the list about its rows, so they stay put until the order is known.
      std::vector<Row> sorted = state->rows;
      std::stable_sort(sorted.begin(), sorted.end(), [&](const Row& a, const Row& b) {
        return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
      });
      state->rows = std::move(sorted);
      InvalidateRect(list, nullptr, TRUE);
      return TRUE;
    }
    case LVM_FINDITEMW:
      return lParam ? Find(*state, index, *reinterpret_cast<const LVFINDINFOW*>(lParam)) : -1;
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !state->Valid(index)) return FALSE;
      LONG code = rect->left;
      *rect = code == LVIR_BOUNDS ? RowRect(*state, index) : CellRect(*state, index, 0);
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      // Sub-item 0 with LVIR_BOUNDS is the whole row, as on Windows.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !state->Valid(index) || rect->top < 0 || rect->top >= static_cast<LONG>(state->columns.size())) return FALSE;
      int column = rect->top;
      *rect = column == 0 && rect->left == LVIR_BOUNDS ? RowRect(*state, index) : CellRect(*state, index, column);
      return TRUE;
    }
    case LVM_GETBKCOLOR: return state->background.value_or(GetSysColor(COLOR_WINDOW));
    case LVM_SETBKCOLOR:
      state->background = static_cast<COLORREF>(lParam);
      InvalidateRect(list, nullptr, TRUE);
      return TRUE;
    case LVM_GETITEMPOSITION: {
      auto* point = reinterpret_cast<POINT*>(lParam);
      if (!point || !state->Valid(index)) return FALSE;
      RECT r = RowRect(*state, index);
      *point = POINT{r.left, r.top};
      return TRUE;
    }
    case LVM_GETTOPINDEX: return state->top;
    case LVM_ENSUREVISIBLE: {
      if (!state->Valid(index)) return FALSE;
      state->top = std::clamp(state->top, index - Page(list, *state) + 1, index);
      UpdateScroll(list, *state);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!hit) return -1;
      *hit = HitTest(*state, hit->pt);
      return hit->iItem;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return state->extended;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = state->extended, mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
      state->extended = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      if ((state->extended & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (Row& row : state->rows)
          if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= kUnchecked;
      InvalidateRect(list, nullptr, TRUE);
      return old;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(state->header);
    case WM_CREATE: {
      RECT client{};
      GetClientRect(list, &client);
      state->header = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, client.right, kHeaderHeight,
                                      list, nullptr, nullptr, nullptr);
      if (!state->header) return -1;
      MeasureRows(list, *state);
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      // Owner-drawn rows are measured again, e.g. after a change of font.
      MeasureRows(list, *state);
      return DefWindowProcW(list, message, wParam, lParam);
    case WM_SIZE:
      SetWindowPos(state->header, nullptr, 0, 0, LOWORD(lParam), kHeaderHeight, SWP_NOZORDER | SWP_NOACTIVATE);
      UpdateScroll(list, *state);
      return 0;
    case WM_VSCROLL:
      if (auto top = LineScrollTarget(LOWORD(wParam), HIWORD(wParam), state->top, static_cast<int>(state->rows.size()), Page(list, *state))) {
        state->top = *top;
        UpdateScroll(list, *state);
      }
      return 0;
    case WM_NOTIFY: {
      // The header's notifications go on to the list's parent.
      auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
      if (header->hdr.hwndFrom != state->header) return 0;
      LRESULT answer = SendMessageW(GetParent(list), WM_NOTIFY, wParam, lParam);
      if (header->hdr.code != HDN_ITEMCLICKW || (GetWindowLongW(list, GWL_STYLE) & LVS_NOSORTHEADER)) return answer;
      NMLISTVIEW notify{};
      notify.iItem = -1;
      notify.iSubItem = header->iItem;
      Notify(list, notify.hdr, LVN_COLUMNCLICK);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Click(list, *state, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, message == WM_LBUTTONDBLCLK,
            wParam);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) MoveSelection(list, *state, wParam == VK_UP ? -1 : 1);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(list, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(list, *state); return 0;
    case WM_NCDESTROY:
      DeleteAll(list, *state);
      DeleteControlState<ListViewState>(list);
      return 0;
    default: return DefWindowProcW(list, message, wParam, lParam);
  }
}

const SystemClass kListViewClass(WC_LISTVIEWW, ListViewProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
