// Hit testing: which window of this process a point of the screen falls on,
// and where on it (WM_NCHITTEST's answer).
#pragma once

#include <optional>

#include "platform/user/user_types.h"

namespace korla::user {

// What DefWindowProcW answers to WM_NCHITTEST for a point of the screen.
LRESULT DefaultHitTest(HWND window, POINT screen);

struct Hit {
  HWND window = nullptr;
  LRESULT code = 0;
};

// The window of this process a mouse event at `screen` goes to and its
// hit-test code, asking the windows under the point with WM_NCHITTEST, the
// deepest child first; a window answering HTTRANSPARENT lets the point through
// to the one beneath. Hidden and disabled children are passed over; a disabled
// top-level window is hit with HTERROR when `input`, passed over otherwise.
// nullopt when no top-level window of this process lies under the point.
std::optional<Hit> HitLocal(POINT screen, bool input);

}  // namespace korla::user
