// Pictures of windows: the window and its visible descendants drawn by their
// own WM_ERASEBKGND and WM_PAINT into one surface, with the classic frame,
// and written as PNG. Runs on the window's thread.
#pragma once

#include <filesystem>

#include "platform/user/user_types.h"

namespace korla::user {

// Sent to a window's thread to take its picture; lParam points to the path.
inline constexpr UINT kPictureMessage = 0x03F1;

bool RenderPicture(HWND window, const std::filesystem::path& path);

// Grows a rectangle on every side (shrinks it for a negative amount).
void InflateBy(RECT& rect, int amount);

// The DC a window paints into while this thread takes a picture, or nullptr.
HDC PictureDC(HWND window);

}  // namespace korla::user
