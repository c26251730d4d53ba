// The "ListBox" class: a list of items, one of them chosen.
#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/dialog.h"
#include "platform/user/item_list.h"
#include "platform/user/list_controls.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct ListBoxState {
  ItemList items{false};
  int selected = -1;
  HFONT font = nullptr;
};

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
  for (int i = 0; i < state.items.size(); ++i) {
    RECT line{r.left, r.top + i * metrics.tmHeight, r.right, r.top + (i + 1) * metrics.tmHeight};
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
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  auto& items = state->items;
  auto index = static_cast<int>(static_cast<INT>(wParam));
  for (auto [itemMessage, request] : kItemMessages)
    if (message == itemMessage) return items.Answer(request, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      // An owner-drawn list without strings keeps only item data.
      auto style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
      bool strings = !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
      items = ItemList((style & LBS_SORT) != 0, strings);
      return DefWindowProcW(list, message, wParam, lParam);
    }
    case LB_DELETESTRING:
      if (!items.Remove(index)) return LB_ERR;
      if (state->selected == index) state->selected = -1;
      else if (state->selected > index) --state->selected;
      return items.size();
    case LB_RESETCONTENT:
      items.Clear();
      state->selected = -1;
      return 0;
    case LB_GETCURSEL: return state->selected;
    case LB_SETCURSEL:
      state->selected = items.Valid(index) ? index : -1;
      return items.Valid(index) || index == -1 ? state->selected : LB_ERR;
    case LB_SELECTSTRING: {
      int found = items.Find(index, text::View(reinterpret_cast<LPCWSTR>(lParam)), false);
      if (found >= 0) state->selected = found;
      return found;
    }
    case kChooseItemMessage:
      if (!items.Valid(index) || !IsWindowEnabled(list)) return 0;
      SetFocus(list);
      state->selected = index;
      if (GetWindowLongW(list, GWL_STYLE) & LBS_NOTIFY) NotifyParent(list, LBN_SELCHANGE);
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
