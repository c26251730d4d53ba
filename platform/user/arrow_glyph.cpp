#include "platform/user/arrow_glyph.h"

#include "platform/user/paint.h"

namespace korla::user {

void DrawArrowGlyph(HDC dc, POINT centre, Arrow arrow, HBRUSH ink) {
  LONG cx = centre.x, cy = centre.y;
  for (LONG i = 0; i < 4; ++i) {
    RECT stroke{};
    switch (arrow) {
      case Arrow::kUp: stroke = RECT{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}; break;
      case Arrow::kDown: stroke = RECT{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}; break;
      case Arrow::kLeft: stroke = RECT{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}; break;
      case Arrow::kRight: stroke = RECT{cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i}; break;
    }
    FillRect(dc, &stroke, ink);
  }
}

}  // namespace korla::user
