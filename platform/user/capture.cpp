// SetCapture, ReleaseCapture and GetCapture: the machine's one capture
// window gets all mouse input, wherever the pointer is, until it lets go.
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/mouse_input.h"
#include "platform/user/pointer.h"
#include "platform/user/remote.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

bool IsOfThisThread(HWND handle) { return ThreadOf(handle) == GetCurrentThreadId(); }

// WM_CAPTURECHANGED to the window that lost the capture, wherever it lives.
void TellCaptureLost(HWND loser, HWND winner) {
  auto lParam = reinterpret_cast<LPARAM>(winner);
  // A window of this thread hears it at once, one of another thread when
  // that thread next takes sent messages.
  if (remote::OwnerOf(loser))
    PostMessageW(loser, WM_CAPTURECHANGED, 0, lParam);
  else
    SendNotifyMessageW(loser, WM_CAPTURECHANGED, 0, lParam);
}

}  // namespace

void ForgetCapture(HWND window) {
  if (ReadPointer().capture != window) return;
  ChangePointer([&](PointerState& pointer) {
    if (pointer.capture == window) pointer.capture = nullptr;
  });
}

}  // namespace korla::user

using namespace korla::user;

HWND WINAPI SetCapture(HWND window) {
  if (!WindowOrError(window) || !IsOfThisThread(window)) return nullptr;
  HWND old = nullptr;
  ChangePointer([&](PointerState& pointer) { old = std::exchange(pointer.capture, window); });
  if (old && old != window) TellCaptureLost(old, window);
  return old;
}

BOOL WINAPI ReleaseCapture() {
  HWND capture = ReadPointer().capture;
  if (!capture || !IsOfThisThread(capture)) return TRUE;
  POINT position{};
  bool released = false;
  ChangePointer([&](PointerState& pointer) {
    released = pointer.capture == capture;
    if (released) pointer.capture = nullptr;
    position = pointer.position;
  });
  if (!released) return TRUE;
  TellCaptureLost(capture, nullptr);
  // As on Windows, the window under the pointer hears of it at once.
  SendMouseInput(MouseEvent::kMove, position, false);
  return TRUE;
}

HWND WINAPI GetCapture() {
  HWND capture = ReadPointer().capture;
  return capture && IsOfThisThread(capture) ? capture : nullptr;
}
