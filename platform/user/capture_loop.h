// The modal loop a window runs while it holds the mouse after a press (moving
// a window by its caption, following a scroll bar): the press's owner sees
// the mouse moves, the release and the keys; the other buttons belong to the
// loop; everything else is dispatched as usual.
#pragma once

#include <functional>

#include "platform/user/user_types.h"

namespace korla::user {

// What the loop's owner says of a message it was shown.
enum class CaptureStep { kGoOn, kEnd };

// Takes the capture for `window` of this thread and runs until `follow`
// answers kEnd, the window loses the capture, or WM_QUIT comes (posted again
// for the loop outside). `follow` sees WM_MOUSEMOVE, WM_LBUTTONUP, WM_KEYDOWN,
// WM_KEYUP and WM_CHAR. The capture is released at the end.
void RunCaptureLoop(HWND window, const std::function<CaptureStep(const MSG&)>& follow);

}  // namespace korla::user
