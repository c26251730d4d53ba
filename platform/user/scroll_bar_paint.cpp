// How the standard scroll bars look in the classic style: raised arrow
// buttons, a dithered track and a raised thumb as long as the page is to the
// range. A bar that is of no use, or disabled, shows gray arrows and no thumb.
#include "platform/user/paint.h"
#include "platform/user/scroll_bar_layout.h"
#include "platform/user/scrolling.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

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

// An arrow held down by the mouse shows flat, its glyph pushed down and right.
void DrawArrowButton(HDC dc, RECT r, Arrow arrow, bool enabled, bool pressed) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (pressed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    DrawArrowGlyph(dc, r, arrow, GetSysColor(COLOR_BTNTEXT), 1);
    return;
  }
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

void DrawBar(HDC dc, const ScrollBarLayout& bar) {
  bool first = bar.FirstArrowActs(), last = bar.LastArrowActs();
  DrawArrowButton(dc, bar.firstArrow, bar.vertical ? Arrow::kUp : Arrow::kLeft, first,
                  first && bar.state.held == ScrollBarPart::kFirstArrow);
  DrawArrowButton(dc, bar.lastArrow, bar.vertical ? Arrow::kDown : Arrow::kRight, last,
                  last && bar.state.held == ScrollBarPart::kLastArrow);
  DrawTrack(dc, bar.track);
  if (!bar.thumbLength) return;
  RECT thumb = bar.ThumbAt(bar.ShownPosition());
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

}  // namespace

void DrawScrollBars(HDC dc, HWND window) {
  auto bars = LayOutScrollBars(window);
  if (bars.vertical) DrawBar(dc, *bars.vertical);
  if (bars.corner) FillRect(dc, &*bars.corner, GetSysColorBrush(COLOR_BTNFACE));
  if (bars.horizontal) DrawBar(dc, *bars.horizontal);
}

}  // namespace korla::user
