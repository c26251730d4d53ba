#include "platform/user/default_mouse.h"

#include "platform/user/hit_test.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/move_loop.h"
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
      if (wParam != HTCAPTION) return std::nullopt;
      SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != SC_MOVE || (wParam & 0x000F) != HTCAPTION) return std::nullopt;
      RunMoveLoop(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace korla::user
