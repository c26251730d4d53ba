// Keyboard navigation in dialogs: IsDialogMessageW with Tab, the arrow keys
// in groups, Enter for the default button and Esc for Cancel; the tab and
// group order of a dialog's controls.
#include <algorithm>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/keyboard.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

std::vector<HWND> ChildrenInOrder(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  return children;
}

// A control that could take the focus: shown and enabled itself, even while
// its dialog is still hidden.
bool Usable(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(window); }

// The dialog's controls in tab order; a child that is itself a control parent
// (a page inside a sheet) contributes its controls instead of itself.
void TabOrder(HWND parent, std::vector<HWND>& out) {
  for (HWND child : ChildrenInOrder(parent)) {
    if ((GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Usable(child))
      TabOrder(child, out);
    else
      out.push_back(child);
  }
}

HWND Cycle(const std::vector<HWND>& items, HWND from, bool previous, bool (*accept)(HWND)) {
  if (items.empty()) return nullptr;
  auto n = static_cast<std::ptrdiff_t>(items.size());
  auto it = std::find(items.begin(), items.end(), from);
  std::ptrdiff_t start = it == items.end() ? (previous ? 0 : n - 1) : it - items.begin();
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    std::ptrdiff_t i = ((start + (previous ? -step : step)) % n + n) % n;
    if (accept(items[static_cast<std::size_t>(i)])) return items[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

bool IsTabStop(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP) && Usable(window); }

LRESULT DialogCode(HWND control, MSG* message) {
  return control ? SendMessageW(control, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message)) : 0;
}

void Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

int DefaultButtonId(HWND dialog, HWND focus, LRESULT code) {
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) return GetDlgCtrlID(focus);
  LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> order;
  TabOrder(dialog, order);
  // A window inside a control (a drop-down combo box's field) stands for that control.
  for (HWND inside = control; inside && inside != dialog; inside = GetParent(inside))
    if (std::find(order.begin(), order.end(), inside) != order.end()) {
      control = inside;
      break;
    }
  HWND next = Cycle(order, control, previous, IsTabStop);
  return next ? next : control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!control) return GetNextDlgTabItem(dialog, nullptr, previous);
  auto siblings = ChildrenInOrder(GetParent(control));
  auto at = std::find(siblings.begin(), siblings.end(), control);
  if (at == siblings.end()) return nullptr;
  auto startsGroup = [](HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_GROUP) != 0; };
  auto first = at;
  while (first != siblings.begin() && !startsGroup(*first)) --first;
  auto last = at + 1;
  while (last != siblings.end() && !startsGroup(*last)) ++last;
  std::vector<HWND> group(first, last);
  HWND next = Cycle(group, control, previous, Usable);
  return next ? next : control;
}

BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG message) {
  if (!dialog || !message || (message->hwnd != dialog && !IsChild(dialog, message->hwnd))) return FALSE;
  if (message->message == WM_KEYDOWN) {
    HWND focus = GetFocus();
    LRESULT code = DialogCode(message->hwnd, message);
    switch (message->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        SendMessageW(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) != 0, 0);
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        bool previous = message->wParam == VK_LEFT || message->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus, previous);
        if (next && next != focus) {
          SetFocus(next);
          if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      case VK_RETURN:
        if (code & DLGC_WANTALLKEYS) break;
        Press(dialog, DefaultButtonId(dialog, focus, code));
        return TRUE;
      case VK_ESCAPE:
        if (code & DLGC_WANTALLKEYS) break;
        Press(dialog, IDCANCEL);
        return TRUE;
    }
  }
  TranslateMessage(message);
  DispatchMessageW(message);
  return TRUE;
}
