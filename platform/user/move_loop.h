// The loop that moves a window with the mouse (WM_SYSCOMMAND SC_MOVE started
// by a press on its caption): the window follows the pointer until the
// button goes up; Esc puts it back.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// Runs the loop for `window` of this thread; `start` is the screen point
// where the button went down.
void RunMoveLoop(HWND window, POINT start);

}  // namespace korla::user
