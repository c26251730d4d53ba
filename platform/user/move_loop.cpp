/*
 * Moves a window by the pointer's offset from the press point, always relative to its rectangle at
 * the start, inside a capture loop that WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE bracket.
 */
#include "platform/user/move_loop.h"

#include "platform/user/capture_loop.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

// Places the window's rectangle at `to` (screen coordinates), after the
// window has had its say with WM_MOVING.
void MoveTo(HWND window, RECT to) {
  // WM_MOVING may rewrite `to`, so the position is read only after the send.
  SendMessageW(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&to));
  POINT place{to.left, to.top};
  // SetWindowPos places a child in its parent's client coordinates, so the screen point is
  // converted for children only.
  if (HWND parent = GetParent(window); parent && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) ScreenToClient(parent, &place);
  SetWindowPos(window, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

void RunMoveLoop(HWND window, POINT start) {
  RECT original{};
  if (!GetWindowRect(window, &original)) return;
  SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
  RunCaptureLoop(window, [&](const MSG& message) {
    switch (message.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
        // Offsets from the starting rectangle, not the last place, so errors do not pile up. A
        // start of (10, 10) and a pointer at (25, 4) shift the original rectangle by (15, -6). The
        // button-up makes a last move before ending.
        MoveTo(window, Offset(original, message.pt.x - start.x, message.pt.y - start.y));
        return message.message == WM_MOUSEMOVE ? CaptureStep::kGoOn : CaptureStep::kEnd;
      case WM_KEYDOWN:
        if (message.wParam == VK_ESCAPE) MoveTo(window, original);
        // Esc restores the starting rectangle and ends. Enter ends and leaves the window where it
        // is.
        return message.wParam == VK_ESCAPE || message.wParam == VK_RETURN ? CaptureStep::kEnd : CaptureStep::kGoOn;
      default:
        return CaptureStep::kGoOn;  // the loop takes the keyboard
    }
  });
  SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace korla::user
