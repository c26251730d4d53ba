#include "platform/user/move_loop.h"

#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

// Places the window's rectangle at `to` (screen coordinates), after the
// window has had its say with WM_MOVING.
void MoveTo(HWND window, RECT to) {
  SendMessageW(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&to));
  POINT place{to.left, to.top};
  if (HWND parent = GetParent(window); parent && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) ScreenToClient(parent, &place);
  SetWindowPos(window, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

void RunMoveLoop(HWND window, POINT start) {
  RECT original{};
  if (!GetWindowRect(window, &original)) return;
  SetCapture(window);
  SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
  MSG message{};
  bool moving = true;
  while (moving && GetCapture() == window) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    switch (message.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
        MoveTo(window, Offset(original, message.pt.x - start.x, message.pt.y - start.y));
        moving = message.message == WM_MOUSEMOVE;
        break;
      case WM_KEYDOWN:
        if (message.wParam == VK_ESCAPE) MoveTo(window, original);
        moving = message.wParam != VK_ESCAPE && message.wParam != VK_RETURN;
        break;
      case WM_KEYUP:
      case WM_CHAR:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        break;  // the loop takes the mouse and the keyboard
      default:
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
  }
  if (GetCapture() == window) ReleaseCapture();
  SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace korla::user
