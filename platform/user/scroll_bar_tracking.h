// The loop that follows the mouse on a window's standard scroll bar
// (WM_SYSCOMMAND SC_VSCROLL or SC_HSCROLL, started by a press on the bar).
// The window hears WM_VSCROLL or WM_HSCROLL: a line for an arrow and a page
// for the track beside the thumb at the press; for the thumb, each position
// it is dragged to, and the last one when the button goes up; SB_ENDSCROLL
// at the release. A disabled arrow, a disabled bar and a bar of no use do
// nothing.
//
// Windows repeats an arrow or a page while the button stays down; here a
// press scrolls once, so that what a press does never hangs on how long the
// machine's clock ran until the release.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// Runs the loop for `bar` (SB_VERT or SB_HORZ) of `window` of this thread;
// `start` is the screen point where the button went down.
void TrackScrollBar(HWND window, int bar, POINT start);

}  // namespace korla::user
