// The "Button" class: push buttons, check boxes, radio buttons (automatic or
// not), three-state boxes, group boxes and owner-drawn buttons.
#include "platform/user/button_paint.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

// The per-button data ButtonProc fetches through ControlState and frees on WM_NCDESTROY; `check`
// holds a BST_ value and `pushed` selects the sunken look.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool tracking = false;  // pressed with the mouse, which the button captured
  bool focused = false;
  HFONT font = nullptr;
  HANDLE bitmap = nullptr;
  HANDLE icon = nullptr;
};

// Keeps only the low style bits that pick the kind of button, so flags such as BS_NOTIFY or
// WS_TABSTOP do not change the answer.
DWORD Type(HWND button) { return static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK; }

// Only these types keep a check state; BM_GETCHECK, BM_GETSTATE and painting report 0 for every
// other type.
bool IsCheckable(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// An automatic radio button that is clicked clears the others of its group.
void CheckInGroup(HWND button) {
  HWND parent = GetParent(button);
  HWND other = button;
  // GetNextDlgGroupItem wraps within the group, so the walk stops on coming back to `button`, or
  // on a null result; plain BS_RADIOBUTTON members are left as they are.
  while ((other = GetNextDlgGroupItem(parent, other, FALSE)) && other != button)
    if (Type(other) == BS_AUTORADIOBUTTON) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
  // Checked last, after the others are cleared, so this one ends checked and, through BM_SETCHECK,
  // becomes the group's tab stop.
  SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
}

bool Inside(HWND button, LPARAM point) {
  RECT client{};
  GetClientRect(button, &client);
  // The point is in client coordinates; GET_X_LPARAM sign-extends, so a pointer left of or above
  // the button counts as outside.
  return PtInRect(&client, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
}

// A double click on these is told to the parent instead of pressing them.
bool ReportsDoubleClicks(HWND button) {
  DWORD type = Type(button);
  return type == BS_RADIOBUTTON || type == BS_OWNERDRAW || (GetWindowLongW(button, GWL_STYLE) & BS_NOTIFY);
}

// Automatic types change state before BN_CLICKED goes out, so the parent reads the new state;
// manual check boxes and radio buttons only notify.
void Click(HWND button, ButtonState& state) {
  switch (Type(button)) {
    case BS_AUTOCHECKBOX: SendMessageW(button, BM_SETCHECK, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // Cycles unchecked, checked, indeterminate: from BST_INDETERMINATE (2), 2 + 1 = 3 and 3 % 3 =
    // 0, unchecked again.
    case BS_AUTO3STATE: SendMessageW(button, BM_SETCHECK, (state.check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON: CheckInGroup(button); break;
  }
  NotifyParent(button, BN_CLICKED);
}

// The picture a BS_ICON or BS_BITMAP button shows instead of its text.
ButtonPicture PictureOf(HWND button, const ButtonState& state) {
  auto style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
  if (style & BS_ICON) return ButtonPicture{true, state.icon, IMAGE_ICON};
  if (style & BS_BITMAP) return ButtonPicture{true, state.bitmap, IMAGE_BITMAP};
  return ButtonPicture{};
}

// The WM_GETDLGCODE answer: push buttons say whether they are the default, radio buttons mark
// themselves as such, and a group box answers as a static.
LRESULT DialogCode(HWND button) {
  switch (Type(button)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<ButtonState>(button, message);
  if (!state) return DefWindowProcW(button, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode(button);
    case BM_GETCHECK:
      return IsCheckable(Type(button)) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
      if (IsCheckable(Type(button))) {
        DWORD type = Type(button);
        // Two-state types keep only bit 0, three-state types bits 0 and 1; BST_INDETERMINATE (2)
        // sent to a plain check box becomes 0, unchecked.
        state->check = static_cast<UINT>(wParam) & ((type == BS_3STATE || type == BS_AUTO3STATE) ? 3u : 1u);
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
          // A checked radio button is the group's tab stop.
          auto style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
          SetWindowLongW(button, GWL_STYLE, static_cast<LONG>(state->check ? style | WS_TABSTOP : style & ~WS_TABSTOP));
        }
      }
      return 0;
    case BM_GETSTATE:
      return (IsCheckable(Type(button)) ? state->check : 0) | (state->pushed ? BST_PUSHED : 0) |
             (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // Sets only the look flag; nothing is clicked or invalidated here.
      state->pushed = wParam != 0;
      return 0;
    case BM_SETSTYLE: {
      auto style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
      // Replaces the low 16 style bits (the BS_ part) with wParam's and keeps the window-style
      // bits above them, such as WS_TABSTOP.
      SetWindowLongW(button, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(button)) {
        if (Type(button) != BS_GROUPBOX) SetFocus(button);
        // The focus change may end with the button destroyed, hence the IsWindow test before
        // clicking.
        if (IsWindow(button)) Click(button, *state);
      }
      return 0;
    case BM_SETIMAGE: {
      // IMAGE_ICON picks the icon slot, any other wParam the bitmap slot; the previous handle is
      // handed back, not destroyed.
      HANDLE& slot = wParam == IMAGE_ICON ? state->icon : state->bitmap;
      InvalidateRect(button, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(std::exchange(slot, reinterpret_cast<HANDLE>(lParam)));
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? state->icon : state->bitmap);
    case WM_NCHITTEST:
      // A group box is transparent to hit testing, so clicks in its area reach the windows
      // beneath.
      if (Type(button) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(button, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      if (ReportsDoubleClicks(button)) {
        NotifyParent(button, BN_DOUBLECLICKED);
        return 0;
      }
      // Otherwise a double click presses the button like a single press.
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      state->pushed = state->tracking = true;
      SetFocus(button);
      // With the capture held, the release reaches this button even off it, so WM_LBUTTONUP can
      // tell a click from a cancelled press.
      SetCapture(button);
      return 0;
    case WM_MOUSEMOVE:
      // Held down, the button shows pushed while the pointer is on it.
      if (state->tracking) state->pushed = Inside(button, lParam);
      return 0;
    case WM_LBUTTONUP: {
      // Released on the button, it clicks; released elsewhere, it does not.
      bool click = state->tracking && Inside(button, lParam);
      // Tracking is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds
      // nothing to cancel.
      state->pushed = state->tracking = false;
      if (GetCapture() == button) ReleaseCapture();
      if (click && IsWindow(button)) Click(button, *state);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window taking the capture mid-press cancels the press without a click.
      if (state->tracking) state->pushed = state->tracking = false;
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) state->pushed = true;
      return 0;
    case WM_KEYUP:
      // Only a release that follows a press still pending clicks; losing focus in between clears
      // `pushed` and cancels it.
      if (wParam == VK_SPACE && state->pushed) {
        state->pushed = false;
        Click(button, *state);
      }
      return 0;
    case WM_SETFOCUS:
      state->focused = true;
      if (GetWindowLongW(button, GWL_STYLE) & BS_NOTIFY) NotifyParent(button, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      state->pushed = false;
      if (GetWindowLongW(button, GWL_STYLE) & BS_NOTIFY) NotifyParent(button, BN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      PaintButton(button, ButtonLook{IsCheckable(Type(button)) ? state->check : 0u, state->pushed, state->focused, state->font,
                                     PictureOf(button, *state)});
      return 0;
    case WM_NCDESTROY:
      DeleteControlState<ButtonState>(button);
      return 0;
    default:
      return DefWindowProcW(button, message, wParam, lParam);
  }
}

// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all, so ReportsDoubleClicks depends on it.
const SystemClass kButtonClass(u"Button", ButtonProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
