// The "ComboBox" class: a field with a list that drops down. A drop-down list
// shows the chosen item; a drop-down also lets the person type. The field's
// text is the window's text.
#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/dialog.h"
#include "platform/user/item_list.h"
#include "platform/user/list_controls.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct ComboState {
  ItemList items{false};
  int selected = -1;
  bool dropped = false;
  LRESULT droppedWidth = 0;
  HFONT font = nullptr;
};

DWORD Type(HWND combo) { return static_cast<DWORD>(GetWindowLongW(combo, GWL_STYLE)) & 3; }

void Select(HWND combo, ComboState& state, int index) {
  state.selected = state.items.Valid(index) ? index : -1;
  std::u16string text = state.selected >= 0 ? state.items.at(state.selected).text : u"";
  DefWindowProcW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Paint(HWND combo, const ComboState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(combo, &paint);
  RECT r{};
  GetClientRect(combo, &r);
  RECT field = r;
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  RECT button{field.right - 16, field.top, field.right, field.bottom};
  field.right = button.left;
  FillRect(dc, &field, GetSysColorBrush(IsWindowEnabled(combo) ? COLOR_WINDOW : COLOR_BTNFACE));
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
  int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  for (int i = 0; i < 4; ++i) {  // the arrow: rows of 7, 5, 3, 1 pixels
    RECT row{cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i};
    FillRect(dc, &row, GetSysColorBrush(COLOR_BTNTEXT));
  }
  WCHAR text[256];
  int length = GetWindowTextW(combo, text, 256);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  field.left += 2;
  DrawTextW(dc, text, length, &field, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(combo, &paint);
}

constexpr std::pair<UINT, ItemRequest> kItemMessages[] = {
    {CB_ADDSTRING, ItemRequest::kAdd},       {CB_INSERTSTRING, ItemRequest::kInsert},
    {CB_GETCOUNT, ItemRequest::kCount},      {CB_GETLBTEXT, ItemRequest::kText},
    {CB_GETLBTEXTLEN, ItemRequest::kTextLength}, {CB_FINDSTRING, ItemRequest::kFind},
    {CB_FINDSTRINGEXACT, ItemRequest::kFindExact}, {CB_GETITEMDATA, ItemRequest::kData},
    {CB_SETITEMDATA, ItemRequest::kSetData},
};

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<ComboState>(combo, message);
  if (!state) return DefWindowProcW(combo, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  auto& items = state->items;
  auto index = static_cast<int>(static_cast<INT>(wParam));
  auto text = [lParam] { return std::u16string(text::View(reinterpret_cast<LPCWSTR>(lParam))); };
  for (auto [itemMessage, request] : kItemMessages)
    if (message == itemMessage) return items.Answer(request, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      if (GetWindowLongW(combo, GWL_STYLE) & CBS_SORT) items = ItemList(true);
      return DefWindowProcW(combo, message, wParam, lParam);
    case CB_DELETESTRING:
      if (!items.Remove(index)) return CB_ERR;
      if (state->selected == index) Select(combo, *state, -1);
      else if (state->selected > index) --state->selected;
      return items.size();
    case CB_RESETCONTENT:
      items.Clear();
      Select(combo, *state, -1);
      return 0;
    case CB_GETCURSEL: return state->selected;
    case CB_SETCURSEL:
      Select(combo, *state, index);
      return items.Valid(index) ? index : CB_ERR;
    case CB_SELECTSTRING: {
      int found = items.Find(index, text::View(reinterpret_cast<LPCWSTR>(lParam)), false);
      if (found >= 0) Select(combo, *state, found);
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam && !state->dropped) NotifyParent(combo, CBN_DROPDOWN);
      if (!wParam && state->dropped) NotifyParent(combo, CBN_CLOSEUP);
      state->dropped = wParam != 0;
      return TRUE;
    case CB_GETDROPPEDSTATE: return state->dropped;
    case CB_SETDROPPEDWIDTH: return state->droppedWidth = static_cast<LRESULT>(wParam);
    case CB_GETDROPPEDWIDTH: {
      RECT r{};
      GetWindowRect(combo, &r);
      return std::max<LRESULT>(state->droppedWidth, r.right - r.left);
    }
    case CB_LIMITTEXT: return TRUE;
    case kChooseItemMessage:
      // A person opens the list and clicks an item.
      if (!items.Valid(index) || !IsWindowEnabled(combo)) return 0;
      SetFocus(combo);
      SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
      Select(combo, *state, index);
      NotifyParent(combo, CBN_SELCHANGE);
      NotifyParent(combo, CBN_SELENDOK);
      SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
      return 0;
    case WM_SETTEXT:
      if (Type(combo) == CBS_DROPDOWNLIST) {
        int found = items.Find(-1, text(), true);
        if (found < 0) return CB_ERR;
        Select(combo, *state, found);
        return TRUE;
      }
      return DefWindowProcW(combo, message, wParam, lParam);
    case WM_CHAR:
      if (Type(combo) != CBS_DROPDOWNLIST && wParam >= 0x20) {
        std::u16string now(static_cast<std::size_t>(GetWindowTextLengthW(combo)) + 1, u'\0');
        now.resize(static_cast<std::size_t>(GetWindowTextW(combo, now.data(), static_cast<int>(now.size()))));
        now.push_back(static_cast<char16_t>(wParam));
        DefWindowProcW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(now.c_str()));
        NotifyParent(combo, CBN_EDITCHANGE);
      }
      return 0;
    case WM_SETFOCUS: NotifyParent(combo, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(combo, CBN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(combo, *state); return 0;
    case WM_NCDESTROY: DeleteControlState<ComboState>(combo); return 0;
    default: return DefWindowProcW(combo, message, wParam, lParam);
  }
}

const SystemClass kComboClass(u"ComboBox", ComboProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
