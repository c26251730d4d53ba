/*
 * Runs a nested loop while `window` holds the mouse capture: mouse moves, left releases and keys
 * go to `follow`, other button presses are dropped, and everything else is translated and
 * dispatched.
 */
#include "platform/user/capture_loop.h"

#include "platform/user/message.h"
#include "platform/user/modal_loop.h"
#include "platform/user/mouse.h"

namespace korla::user {

void RunCaptureLoop(HWND window, const std::function<CaptureStep(const MSG&)>& follow) {
  SetCapture(window);
  MSG message{};
  bool going = true;
  while (going && GetCapture() == window && NextModalMessage(message)) {
    switch (message.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
        going = follow(message) == CaptureStep::kGoOn;
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        break;
      default:
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
  }
  // Released only if still held: `follow` or a dispatched message may already have given the
  // capture up or moved it.
  if (GetCapture() == window) ReleaseCapture();
}

}  // namespace korla::user
