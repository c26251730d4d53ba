#include "platform/user/default_mouse.h"

#include "platform/user/hit_test.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/move_loop.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/scroll_bar_tracking.h"
#include "platform/user/system_menu.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

LPCWSTR FrameCursor(LRESULT code) {
  switch (code) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

// The parent has the first say; then the window under the pointer shows its
// class cursor in its client area (none when its class has none) and the
// arrow or a sizing arrow elsewhere. A parent asked on a child's behalf
// leaves the choice to the child.
LRESULT SetCursorFor(HWND window, WPARAM under, LPARAM lParam) {
  HWND parent = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
  if (parent && SendMessageW(parent, WM_SETCURSOR, under, lParam)) return TRUE;
  if (reinterpret_cast<HWND>(under) != window) return FALSE;
  auto code = static_cast<short>(LOWORD(lParam));
  if (code == HTERROR) return FALSE;
  if (code == HTCLIENT) {
    auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR));
    if (!cursor) return FALSE;
    SetCursor(cursor);
    return TRUE;
  }
  SetCursor(LoadCursorW(nullptr, FrameCursor(code)));
  return TRUE;
}

// The commands the mouse starts on the caption and the scroll bars, and the
// window menu's close and restore.
std::optional<LRESULT> SystemCommand(HWND window, WPARAM command, POINT at) {
  switch (command & 0xFFF0) {
    case SC_MOVE:
      if ((command & 0x000F) != HTCAPTION) return std::nullopt;
      RunMoveLoop(window, at);
      return 0;
    case SC_CLOSE: return SendMessageW(window, WM_CLOSE, 0, 0);
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
    case SC_VSCROLL: TrackScrollBar(window, SB_VERT, at); return 0;
    case SC_HSCROLL: TrackScrollBar(window, SB_HORZ, at); return 0;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<LRESULT> DefaultMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return DefaultHitTest(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR:
      return SetCursorFor(window, wParam, lParam);
    case WM_MOUSEACTIVATE:
      // A child lets its parent decide.
      if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)
        if (LRESULT answer = SendMessageW(GetParent(window), message, wParam, lParam)) return answer;
      return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // A second press on a scroll bar is a press again.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL)
        SendMessageW(window, WM_SYSCOMMAND, (wParam == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | wParam, lParam);
      else if (wParam == HTCAPTION && message == WM_NCLBUTTONDOWN)
        SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      else if (wParam == HTCLOSE)
        TrackCloseBox(window);
      else
        return std::nullopt;
      return 0;
    case WM_SYSCOMMAND:
      return SystemCommand(window, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    default:
      return std::nullopt;
  }
}

}  // namespace korla::user
