// Window animation: AnimateWindow shows or hides a window over a span of the
// machine's time; DrawAnimatedRects is the caption's flight between two
// rectangles. Nothing is drawn headless: the window ends as it would, and the
// flights are kept for a test to see.
#pragma once

#include <vector>

#include "platform/user/user_types.h"

#define AW_HOR_POSITIVE 0x00000001
#define AW_HOR_NEGATIVE 0x00000002
#define AW_VER_POSITIVE 0x00000004
#define AW_VER_NEGATIVE 0x00000008
#define AW_CENTER 0x00000010
#define AW_HIDE 0x00010000
#define AW_ACTIVATE 0x00020000
#define AW_SLIDE 0x00040000
#define AW_BLEND 0x00080000

#define IDANI_OPEN 1
#define IDANI_CAPTION 3

// Waits `time` machine milliseconds, then shows (activating with AW_ACTIVATE)
// or hides the window as ShowWindow does. FALSE with ERROR_INVALID_PARAMETER
// for contradicting flags, a roll or slide without a direction, AW_BLEND on a
// child window, or a window already shown (hidden) being shown (hidden);
// FALSE with ERROR_SUCCESS for a window of another thread.
WINAPI_EXPORT BOOL WINAPI AnimateWindow(HWND window, DWORD time, DWORD flags);
WINAPI_EXPORT BOOL WINAPI DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to);

namespace korla::user {

struct CaptionFlight {
  HWND window = nullptr;
  RECT from{}, to{};
};
// The flights this process drew since the last call, oldest first; the last
// 16 are kept.
KORLA_EXPORT std::vector<CaptionFlight> TakeCaptionFlights();

}  // namespace korla::user
