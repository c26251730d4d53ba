// The small solid triangle that arrow buttons, drop-down buttons and menu
// items with a sub-menu show.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/user_types.h"

namespace korla::user {

enum class Arrow { kUp, kDown, kLeft, kRight };

// Draws four strokes of 1, 3, 5 and 7 pixels with `ink`, the tip two pixels
// from `centre` the way the arrow points, the widest stroke one pixel from it
// the other way.
void DrawArrowGlyph(HDC dc, POINT centre, Arrow arrow, HBRUSH ink);

}  // namespace korla::user
