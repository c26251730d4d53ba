// Mouse input: the pointer moves or a button goes down or up, and the window
// under the pointer (or the window that captured the mouse) gets the
// messages, as Windows delivers them: WM_MOUSEACTIVATE on a press outside the
// active window, WM_SETCURSOR, then the client message in client coordinates
// with the MK_* flags, or its non-client form with the hit-test code.
//
// The machine has one pointer: the top-level window under it is looked for
// in the process of the foreground window, then in this process, then in the
// others; the process that owns the window delivers the messages.
#pragma once

#include "platform/user/user_types.h"
#include "platform/user/wire.h"

namespace korla::user {

enum class MouseEvent : std::uint32_t {
  kMove,
  kLeftDown,
  kLeftDoubleDown,  // the second press of a double click
  kLeftUp,
  kRightDown,
  kRightUp,
};

// Moves the pointer to `screen` (kept on the screen) with `event`. With
// `settle`, waits until the threads that got messages have handled them,
// and answers false when one did not in the automation's time.
bool SendMouseInput(MouseEvent event, POINT screen, bool settle);

// The MK_* flags of a mouse message: the `buttons` down, with Shift and Ctrl
// as the keyboard has them now.
WPARAM MouseKeyFlags(UINT buttons);

// Drops the capture of a window that is being destroyed.
void ForgetCapture(HWND window);

// Answers another process's request about the pointer (Request::kPointer).
void ServePointer(WireReader& in, WireWriter& out);

}  // namespace korla::user
