// The "ComboBox" class: a field with a list that drops down. A drop-down list
// shows the chosen item, its text the window's text. A drop-down's field is
// an edit control of its own (id 1001, as on Windows), which holds the text,
// the caret and the selection; its notifications reach the parent as the
// combo box's (CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_SETFOCUS, CBN_KILLFOCUS).
// The window is as high as the field; the height it was made with bounds the
// list that drops down (combo_list.h). A list closed without a choice tells
// the parent CBN_SELENDCANCEL.
//
// An owner-drawn combo box (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE) asks
// its parent for the heights of the field and the items (WM_MEASUREITEM) and
// to draw them (WM_DRAWITEM); without CBS_HASSTRINGS it keeps only item data.
#include <algorithm>
#include <utility>

#include "platform/kernel/text.h"
#include "platform/user/arrow_glyph.h"
#include "platform/user/classes.h"
#include "platform/user/combo_list.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/item_list.h"
#include "platform/user/list_controls.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

constexpr int kFrame = 3;  // the sunken edge and a pixel of room, on each side of the field
constexpr int kButtonWidth = 16;
constexpr UINT kMaxItemHeight = 255;
constexpr int kEditId = 1001;
constexpr WPARAM kEditLimit = 30000;  // what a person may type until CB_LIMITTEXT says otherwise

struct ComboState {
  ItemList items{false};
  int selected = -1;
  bool focused = false;
  HWND dropped = nullptr;  // the list while it is down
  LRESULT droppedWidth = 0;
  LONG droppedHeight = 0;  // the height the window was made with
  UINT fieldHeight = 0;
  UINT itemHeight = 0;
  HFONT font = nullptr;
  HWND edit = nullptr;       // a drop-down's field
  bool settingText = false;  // the edit's text changes by the program, not by the person
};

DWORD Type(HWND combo) { return static_cast<DWORD>(GetWindowLongW(combo, GWL_STYLE)) & 3; }

// The window takes the field's height (the list drops down below it).
void FitToField(HWND combo, const ComboState& state) {
  if (Type(combo) == CBS_SIMPLE) return;
  RECT r{};
  GetWindowRect(combo, &r);
  int height = static_cast<int>(state.fieldHeight) + 2 * kFrame;
  if (r.bottom - r.top != height)
    SetWindowPos(combo, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Asks the parent for a height: the field's (item -1) or an item's.
UINT Measure(HWND combo, int item, LPARAM data, UINT height) {
  RECT client{};
  GetClientRect(combo, &client);
  MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(combo)), static_cast<UINT>(item),
                            static_cast<UINT>(client.right), height, static_cast<ULONG_PTR>(data)};
  SendMessageW(GetParent(combo), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  return measure.itemHeight;
}

// The heights of the field and the items: from the font, or asked of the
// parent when owner-drawn.
void MeasureHeights(HWND combo, ComboState& state) {
  auto text = static_cast<UINT>(LineHeightOf(state.font));
  state.fieldHeight = text + 2;
  state.itemHeight = text;
  if (!ComboOwnerDraw(combo)) return;
  state.fieldHeight = Measure(combo, -1, 0, state.fieldHeight);
  if (ComboOwnerDraw(combo) & CBS_OWNERDRAWFIXED) state.itemHeight = Measure(combo, 0, 0, state.itemHeight);
}

// The field's text as the program sets it: without CBN_EDITCHANGE.
void SetFieldText(HWND combo, ComboState& state, LPCWSTR text) {
  if (!state.edit) {
    DefWindowProcW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return;
  }
  state.settingText = true;
  SendMessageW(state.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  state.settingText = false;
}

void Select(HWND combo, ComboState& state, int index) {
  state.selected = state.items.Valid(index) ? index : -1;
  std::u16string text = state.selected >= 0 ? state.items.at(state.selected).text : u"";
  SetFieldText(combo, state, text.c_str());
  if (state.edit) SendMessageW(state.edit, EM_SETSEL, 0, -1);  // the chosen text stands selected
  InvalidateRect(combo, nullptr, TRUE);
}

// The edit covers the field inside its edge, left of the button, with its
// text where a drop-down list shows its choice.
void PlaceEdit(HWND combo, const ComboState& state) {
  if (!state.edit) return;
  RECT r{};
  GetClientRect(combo, &r);
  SetWindowPos(state.edit, nullptr, kFrame, kFrame, std::max<LONG>(r.right - 2 * kFrame - kButtonWidth + 1, 0),
               std::max<LONG>(r.bottom - 2 * kFrame, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

void MakeEdit(HWND combo, ComboState& state) {
  if (Type(combo) != CBS_DROPDOWN) return;
  DWORD style = WS_CHILD | WS_VISIBLE | ((GetWindowLongW(combo, GWL_STYLE) & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
  state.edit = CreateWindowExW(0, u"Edit", u"", style, 0, 0, 0, 0, combo, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kEditId)),
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(combo, GWLP_HINSTANCE)), nullptr);
  SendMessageW(state.edit, EM_LIMITTEXT, kEditLimit, 0);
  PlaceEdit(combo, state);
}

// What the edit tells its combo box, told the parent as the combo box's.
void EditNotification(HWND combo, ComboState& state, WORD code);

// Closing the list without a choice tells the parent to forget what it showed.
void ShowList(HWND combo, ComboState& state, bool show, bool chosen = false) {
  if (show == (state.dropped != nullptr)) return;
  if (!show && !chosen) NotifyParent(combo, CBN_SELENDCANCEL);
  if (show) {
    NotifyParent(combo, CBN_DROPDOWN);
    RECT r{};
    GetWindowRect(combo, &r);
    state.dropped = OpenComboList(combo, static_cast<int>(std::max<LRESULT>(state.droppedWidth, r.right - r.left)),
                                  std::max<LONG>(state.droppedHeight - (r.bottom - r.top), 0));
  } else {
    DestroyWindow(std::exchange(state.dropped, nullptr));
    NotifyParent(combo, CBN_CLOSEUP);
  }
}

void ShowFocus(HWND combo, ComboState& state, bool focused) {
  if (state.focused == focused) return;
  state.focused = focused;
  if (!focused) ShowList(combo, state, false);
  InvalidateRect(combo, nullptr, TRUE);
  NotifyParent(combo, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

void EditNotification(HWND combo, ComboState& state, WORD code) {
  switch (code) {
    case EN_CHANGE:
      if (!state.settingText) NotifyParent(combo, CBN_EDITCHANGE);
      return;
    case EN_UPDATE:
      if (!state.settingText) NotifyParent(combo, CBN_EDITUPDATE);
      return;
    case EN_SETFOCUS: ShowFocus(combo, state, true); return;
    case EN_KILLFOCUS:
      // The focus that moves to the combo box itself comes straight back to the field.
      if (GetFocus() != combo) ShowFocus(combo, state, false);
      return;
  }
}

void Paint(HWND combo, const ComboState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(combo, &paint);
  RECT r{};
  GetClientRect(combo, &r);
  RECT field = r;
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  RECT button{field.right - kButtonWidth, field.top, field.right, field.bottom};
  field.right = button.left;
  bool enabled = IsWindowEnabled(combo);
  FillRect(dc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
  DrawArrowGlyph(dc, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2 - 1}, Arrow::kDown,
                 GetSysColorBrush(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  RECT inside{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
  if (ComboOwnerDraw(combo)) {
    // A drop-down list with the focus shows its choice highlighted.
    bool lit = state.focused && Type(combo) == CBS_DROPDOWNLIST && !state.dropped;
    UINT itemState = ODS_COMBOBOXEDIT | (lit ? ODS_SELECTED | ODS_FOCUS : 0u) | (enabled ? 0u : ODS_DISABLED);
    ULONG_PTR data = state.selected >= 0 ? static_cast<ULONG_PTR>(state.items.at(state.selected).data) : 0;
    DRAWITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(combo)), static_cast<UINT>(state.selected),
                        ODA_DRAWENTIRE, itemState, combo, dc, inside, data};
    SendMessageW(GetParent(combo), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  } else if (!state.edit) {
    WCHAR text[256];
    int length = GetWindowTextW(combo, text, 256);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    inside.left += 1;
    DrawTextW(dc, text, length, &inside, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(combo, &paint);
}

constexpr std::pair<UINT, ItemRequest> kItemMessages[] = {
    {CB_GETCOUNT, ItemRequest::kCount},      {CB_GETLBTEXT, ItemRequest::kText},
    {CB_GETLBTEXTLEN, ItemRequest::kTextLength}, {CB_FINDSTRING, ItemRequest::kFind},
    {CB_FINDSTRINGEXACT, ItemRequest::kFindExact}, {CB_GETITEMDATA, ItemRequest::kData},
    {CB_SETITEMDATA, ItemRequest::kSetData},
};

// CB_ADDSTRING and CB_INSERTSTRING: a variable owner-drawn item is measured as it comes.
LRESULT AddItem(HWND combo, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& items = state.items;
  LRESULT index = items.Answer(message == CB_ADDSTRING ? ItemRequest::kAdd : ItemRequest::kInsert, wParam, lParam);
  if (index < 0) return CB_ERR;
  auto at = static_cast<int>(index);
  if (at <= state.selected) ++state.selected;
  if (ComboOwnerDraw(combo) & CBS_OWNERDRAWVARIABLE)
    items.at(at).height = Measure(combo, at, items.at(at).data, state.itemHeight);
  if (state.dropped) InvalidateRect(state.dropped, nullptr, TRUE);
  return index;
}

LRESULT ItemHeight(HWND combo, const ComboState& state, int index) {
  if (index == -1) return state.fieldHeight;
  if (!(ComboOwnerDraw(combo) & CBS_OWNERDRAWVARIABLE)) return state.itemHeight;
  return state.items.Valid(index) ? static_cast<LRESULT>(state.items.at(index).height) : CB_ERR;
}

LRESULT SetItemHeight(HWND combo, ComboState& state, int index, LPARAM height) {
  if (height <= 0 || height > static_cast<LPARAM>(kMaxItemHeight)) return CB_ERR;
  UINT* slot = &state.itemHeight;
  if (index == -1) slot = &state.fieldHeight;
  else if (ComboOwnerDraw(combo) & CBS_OWNERDRAWVARIABLE)
    slot = state.items.Valid(index) ? &state.items.at(index).height : nullptr;
  if (!slot) return CB_ERR;
  // Only a change redraws: an owner may set the height each time it draws an item.
  if (std::exchange(*slot, static_cast<UINT>(height)) == static_cast<UINT>(height)) return 0;
  if (index == -1) {
    FitToField(combo, state);
    InvalidateRect(combo, nullptr, TRUE);
  } else if (state.dropped) {
    InvalidateRect(state.dropped, nullptr, TRUE);
  }
  return 0;
}

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<ComboState>(combo, message);
  if (!state) return DefWindowProcW(combo, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) {
    if (message == WM_SETFONT && state->edit) SendMessageW(state->edit, WM_SETFONT, wParam, lParam);
    if (message == WM_SETFONT && !ComboOwnerDraw(combo)) {
      MeasureHeights(combo, *state);
      FitToField(combo, *state);
    }
    return *answer;
  }
  auto& items = state->items;
  auto index = static_cast<int>(static_cast<INT>(wParam));
  for (auto [itemMessage, request] : kItemMessages)
    if (message == itemMessage) return items.Answer(request, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      auto style = static_cast<DWORD>(GetWindowLongW(combo, GWL_STYLE));
      bool strings = !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
      items = ItemList((style & CBS_SORT) != 0, strings);
      state->droppedHeight = reinterpret_cast<const CREATESTRUCTW*>(lParam)->cy;
      return DefWindowProcW(combo, message, wParam, lParam);
    }
    case WM_CREATE:
      MeasureHeights(combo, *state);
      FitToField(combo, *state);
      MakeEdit(combo, *state);
      return 0;
    case WM_SIZE:
      PlaceEdit(combo, *state);
      return 0;
    case WM_ENABLE:
      if (state->edit) EnableWindow(state->edit, static_cast<BOOL>(wParam));
      InvalidateRect(combo, nullptr, TRUE);
      return 0;
    case WM_COMMAND:
      if (state->edit && reinterpret_cast<HWND>(lParam) == state->edit) EditNotification(combo, *state, HIWORD(wParam));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // The parent colours the field as it colours its own edits.
      return SendMessageW(GetParent(combo), message, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (state->edit) return SendMessageW(state->edit, message, wParam, lParam);
      return DefWindowProcW(combo, message, wParam, lParam);
    case CB_GETEDITSEL:
      if (!state->edit) return CB_ERR;
      return SendMessageW(state->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!state->edit) return CB_ERR;
      SendMessageW(state->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<INT>(static_cast<SHORT>(LOWORD(lParam)))),
                   static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
      return TRUE;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: return AddItem(combo, *state, message, wParam, lParam);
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
      auto found = static_cast<int>(items.Answer(ItemRequest::kFind, wParam, lParam));
      if (found >= 0) Select(combo, *state, found);
      return found;
    }
    case CB_GETITEMHEIGHT: return ItemHeight(combo, *state, index);
    case CB_SETITEMHEIGHT: return SetItemHeight(combo, *state, index, lParam);
    case CB_SHOWDROPDOWN:
      ShowList(combo, *state, wParam != 0, true);
      return TRUE;
    case CB_GETDROPPEDSTATE: return state->dropped != nullptr;
    case CB_SETDROPPEDWIDTH: return state->droppedWidth = static_cast<LRESULT>(wParam);
    case CB_GETDROPPEDWIDTH: {
      RECT r{};
      GetWindowRect(combo, &r);
      return std::max<LRESULT>(state->droppedWidth, r.right - r.left);
    }
    case CB_LIMITTEXT:
      if (state->edit) SendMessageW(state->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case kChooseItemMessage:
      // A person opens the list and clicks an item.
      if (!items.Valid(index) || !IsWindowEnabled(combo)) return 0;
      SetFocus(combo);
      ShowList(combo, *state, true);
      Select(combo, *state, index);
      NotifyParent(combo, CBN_SELCHANGE);
      NotifyParent(combo, CBN_SELENDOK);
      ShowList(combo, *state, false, true);
      return 0;
    case WM_SETTEXT:
      if (Type(combo) == CBS_DROPDOWNLIST) {
        int found = items.Find(-1, text::View(reinterpret_cast<LPCWSTR>(lParam)), true);
        if (found < 0) return CB_ERR;
        Select(combo, *state, found);
        return TRUE;
      }
      SetFieldText(combo, *state, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_CHAR:
      // Characters sent to the combo box itself go to its field.
      if (state->edit) SendMessageW(state->edit, message, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(combo);
      ShowList(combo, *state, !state->dropped);
      return 0;
    case WM_SETFOCUS:
      // A drop-down's field takes the focus; it tells the combo box so.
      if (state->edit) SetFocus(state->edit);
      else ShowFocus(combo, *state, true);
      return 0;
    case WM_KILLFOCUS:
      if (!state->edit) ShowFocus(combo, *state, false);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(combo, *state); return 0;
    case WM_DESTROY:
      if (state->dropped) DestroyWindow(std::exchange(state->dropped, nullptr));
      return 0;
    case WM_NCDESTROY: DeleteControlState<ComboState>(combo); return 0;
    default: return DefWindowProcW(combo, message, wParam, lParam);
  }
}

const SystemClass kComboClass(u"ComboBox", ComboProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
