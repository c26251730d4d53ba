// Pictures of windows: the window and its visible descendants drawn by their
// own WM_ERASEBKGND and WM_PAINT into one surface, with the classic frame,
// and encoded as PNG. Runs on the window's thread.
#pragma once

#include "platform/user/automation.h"
#include "platform/user/user_types.h"

namespace korla::user {

// Sent to a window's thread to take its picture; lParam points to the
// automation::Picture to fill.
inline constexpr UINT kPictureMessage = 0x03F1;

// True once `picture` holds the outcome: the PNG, or that the window has no size.
bool RenderPicture(HWND window, automation::Picture& picture);

// Grows a rectangle on every side (shrinks it for a negative amount).
void InflateBy(RECT& rect, int amount);

// The DC a window paints into while this thread takes a picture, or nullptr.
HDC PictureDC(HWND window);

}  // namespace korla::user
