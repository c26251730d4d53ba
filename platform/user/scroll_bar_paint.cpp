// How the standard scroll bars look in the classic style: raised arrow
// buttons, a dithered track and a raised thumb as long as the page is to the
// range. A bar that is of no use, or disabled, shows gray arrows and no thumb.
#include <algorithm>

#include "platform/user/paint.h"
#include "platform/user/scrolling.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

constexpr LONG kBarWidth = 16;
constexpr LONG kMinThumb = 8;

enum class Arrow { kUp, kDown, kLeft, kRight };

// A small triangle of four rows, pointing its way, centred in `r`.
void DrawArrowGlyph(HDC dc, const RECT& r, Arrow arrow, COLORREF color, int shift) {
  HBRUSH ink = CreateSolidBrush(color);
  LONG cx = (r.left + r.right - 1) / 2 + shift, cy = (r.top + r.bottom - 1) / 2 + shift;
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
  DeleteObject(ink);
}

void DrawArrowButton(HDC dc, RECT r, Arrow arrow, bool enabled) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = r;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  if (enabled) {
    DrawArrowGlyph(dc, r, arrow, GetSysColor(COLOR_BTNTEXT), 0);
  } else {
    DrawArrowGlyph(dc, r, arrow, GetSysColor(COLOR_BTNHIGHLIGHT), 1);
    DrawArrowGlyph(dc, r, arrow, GetSysColor(COLOR_BTNSHADOW), 0);
  }
}

// The track: every other pixel the highlight colour, the rest the face.
void DrawTrack(HDC dc, const RECT& r) {
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) SetPixel(dc, x, y, ((x + y) & 1) ? light : face);
}

// One bar in `r`; `vertical` runs it top to bottom.
void DrawBar(HDC dc, const RECT& r, const ScrollBarState& state, bool vertical) {
  LONG length = vertical ? r.bottom - r.top : r.right - r.left;
  LONG arrow = std::min(kBarWidth, length / 2);
  RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT last = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
  bool useful = state.max > state.min && state.page <= static_cast<UINT>(state.max - state.min);
  DrawArrowButton(dc, first, vertical ? Arrow::kUp : Arrow::kLeft, useful && !(state.disabled & ESB_DISABLE_LTUP));
  DrawArrowButton(dc, last, vertical ? Arrow::kDown : Arrow::kRight, useful && !(state.disabled & ESB_DISABLE_RTDN));
  RECT track = vertical ? RECT{r.left, first.bottom, r.right, last.top} : RECT{first.right, r.top, last.left, r.bottom};
  DrawTrack(dc, track);
  LONG trackLength = length - 2 * arrow;
  if (!useful || state.disabled == ESB_DISABLE_BOTH || trackLength < kMinThumb) return;
  long long span = static_cast<long long>(state.max) - state.min + 1;
  LONG thumb = state.page ? static_cast<LONG>(trackLength * static_cast<long long>(state.page) / span) : kBarWidth;
  thumb = std::clamp(thumb, kMinThumb, trackLength);
  long long steps = span - std::max<long long>(state.page, 1);
  LONG offset = steps > 0 ? static_cast<LONG>((trackLength - thumb) * (static_cast<long long>(state.pos) - state.min) / steps) : 0;
  RECT box = vertical ? RECT{r.left, track.top + offset, r.right, track.top + offset + thumb}
                      : RECT{track.left + offset, r.top, track.left + offset + thumb, r.bottom};
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
}

}  // namespace

void DrawScrollBars(HDC dc, HWND window, const RECT& inside) {
  auto vertical = ShownBar(window, SB_VERT), horizontal = ShownBar(window, SB_HORZ);
  if (!vertical && !horizontal) return;
  bool left = GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR;
  LONG bottom = horizontal ? inside.bottom - kBarWidth : inside.bottom;
  RECT column = left ? RECT{inside.left, inside.top, inside.left + kBarWidth, bottom}
                     : RECT{inside.right - kBarWidth, inside.top, inside.right, bottom};
  if (vertical) DrawBar(dc, column, *vertical, true);
  if (!horizontal) return;
  RECT row{inside.left, bottom, inside.right, inside.bottom};
  if (vertical) {
    RECT corner{column.left, bottom, column.right, inside.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    (left ? row.left : row.right) = left ? column.right : column.left;
  }
  DrawBar(dc, row, *horizontal, false);
}

}  // namespace korla::user
