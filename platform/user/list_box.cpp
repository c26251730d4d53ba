// The "ListBox" class: a list of items, one of them chosen. A click chooses
// the item under the pointer and, with LBS_NOTIFY, tells the parent
// LBN_SELCHANGE (at every click, as Windows does); a double click on an item
// tells it LBN_DBLCLK. Created with
// WS_VSCROLL, it shows its vertical scroll bar while the items do not all
// fit (always, disabled when they do, with LBS_DISABLENOSCROLL).
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/dialog.h"
#include "platform/user/item_list.h"
#include "platform/user/list_controls.h"
#include "platform/user/mouse.h"
#include "platform/user/paint.h"
#include "platform/user/scrolling.h"

namespace korla::user {
namespace {

struct ListBoxState {
  ItemList items{false};
  int selected = -1;
  int top = 0;
  bool scrolls = false;  // created with a vertical scroll bar
  HFONT font = nullptr;
};

// Whole items that fit, at least one.
int Page(HWND list, const ListBoxState& state) {
  RECT r{};
  GetClientRect(list, &r);
  return std::max<int>(r.bottom / LineHeightOf(state.font), 1);
}

// Keeps the top item where a page still fits and the scroll bar in step.
void UpdateScroll(HWND list, ListBoxState& state) {
  int count = state.items.size(), page = Page(list, state);
  state.top = std::clamp(state.top, 0, std::max(count - page, 0));
  if (state.scrolls)
    ShowLines(list, SB_VERT, count, page, state.top, GetWindowLongW(list, GWL_STYLE) & LBS_DISABLENOSCROLL);
  InvalidateRect(list, nullptr, TRUE);
}

void ScrollIntoView(HWND list, ListBoxState& state, int index) {
  if (index < 0) return;
  state.top = std::clamp(state.top, index - Page(list, state) + 1, index);
  UpdateScroll(list, state);
}

void Paint(HWND list, const ListBoxState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(list, &paint);
  RECT r{};
  GetClientRect(list, &r);
  HBRUSH background = ParentColors(list, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &r, background ? background : GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  for (int i = state.top; i < state.items.size(); ++i) {
    int row = i - state.top;
    RECT line{r.left, r.top + row * metrics.tmHeight, r.right, r.top + (row + 1) * metrics.tmHeight};
    if (line.top >= r.bottom) break;
    bool chosen = i == state.selected;
    if (chosen) FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    line.left += 2;
    const auto& text = state.items.at(i).text;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(list, &paint);
}

// The item at a point of the client area, or -1 below the last.
int ItemAt(const ListBoxState& state, LPARAM point) {
  int y = GET_Y_LPARAM(point);
  int index = y < 0 ? -1 : state.top + y / LineHeightOf(state.font);
  return state.items.Valid(index) ? index : -1;
}

void Press(HWND list, ListBoxState& state, LPARAM point, bool twice) {
  SetFocus(list);
  int index = ItemAt(state, point);
  if (index < 0) return;
  bool notify = GetWindowLongW(list, GWL_STYLE) & LBS_NOTIFY;
  if (twice) {
    if (notify) NotifyParent(list, LBN_DBLCLK);
    return;
  }
  state.selected = index;
  ScrollIntoView(list, state, index);
  if (notify) NotifyParent(list, LBN_SELCHANGE);
}

constexpr std::pair<UINT, ItemRequest> kItemMessages[] = {
    {LB_ADDSTRING, ItemRequest::kAdd},       {LB_INSERTSTRING, ItemRequest::kInsert},
    {LB_GETCOUNT, ItemRequest::kCount},      {LB_GETTEXT, ItemRequest::kText},
    {LB_GETTEXTLEN, ItemRequest::kTextLength}, {LB_FINDSTRING, ItemRequest::kFind},
    {LB_FINDSTRINGEXACT, ItemRequest::kFindExact}, {LB_GETITEMDATA, ItemRequest::kData},
    {LB_SETITEMDATA, ItemRequest::kSetData},
};

LRESULT CALLBACK ListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<ListBoxState>(list, message);
  if (!state) return DefWindowProcW(list, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) {
    if (message == WM_SETFONT) UpdateScroll(list, *state);
    return *answer;
  }
  auto& items = state->items;
  auto index = static_cast<int>(static_cast<INT>(wParam));
  for (auto [itemMessage, request] : kItemMessages) {
    if (message != itemMessage) continue;
    LRESULT answer = items.Answer(request, wParam, lParam);
    if (request == ItemRequest::kAdd || request == ItemRequest::kInsert) UpdateScroll(list, *state);
    return answer;
  }
  switch (message) {
    case WM_NCCREATE: {
      // An owner-drawn list without strings keeps only item data.
      auto style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
      bool strings = !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
      items = ItemList((style & LBS_SORT) != 0, strings);
      state->scrolls = style & WS_VSCROLL;
      return DefWindowProcW(list, message, wParam, lParam);
    }
    case LB_DELETESTRING:
      if (!items.Remove(index)) return LB_ERR;
      if (state->selected == index) state->selected = -1;
      else if (state->selected > index) --state->selected;
      UpdateScroll(list, *state);
      return items.size();
    case LB_RESETCONTENT:
      items.Clear();
      state->selected = -1;
      state->top = 0;
      UpdateScroll(list, *state);
      return 0;
    case LB_GETCURSEL: return state->selected;
    case LB_SETCURSEL:
      state->selected = items.Valid(index) ? index : -1;
      ScrollIntoView(list, *state, state->selected);
      return items.Valid(index) || index == -1 ? state->selected : LB_ERR;
    case LB_SELECTSTRING: {
      auto found = static_cast<int>(items.Answer(ItemRequest::kFind, wParam, lParam));
      if (found >= 0) state->selected = found;
      ScrollIntoView(list, *state, found);
      return found;
    }
    case LB_GETTOPINDEX: return state->top;
    case LB_GETITEMHEIGHT: return LineHeightOf(state->font);
    case LB_SETTOPINDEX:
      if (!items.Valid(index)) return LB_ERR;
      state->top = index;
      UpdateScroll(list, *state);
      return 0;
    case kChooseItemMessage:
      if (!items.Valid(index) || !IsWindowEnabled(list)) return 0;
      SetFocus(list);
      state->selected = index;
      ScrollIntoView(list, *state, index);
      if (GetWindowLongW(list, GWL_STYLE) & LBS_NOTIFY) NotifyParent(list, LBN_SELCHANGE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Press(list, *state, lParam, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_SIZE:
      UpdateScroll(list, *state);
      return 0;
    case WM_VSCROLL:
      if (auto top = LineScrollTarget(LOWORD(wParam), HIWORD(wParam), state->top, items.size(), Page(list, *state))) {
        state->top = *top;
        UpdateScroll(list, *state);
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(list, *state); return 0;
    case WM_NCDESTROY: DeleteControlState<ListBoxState>(list); return 0;
    default: return DefWindowProcW(list, message, wParam, lParam);
  }
}

const SystemClass kListBoxClass(u"ListBox", ListBoxProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
