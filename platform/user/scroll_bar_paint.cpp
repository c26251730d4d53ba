// How the standard scroll bars look in the classic style: raised arrow
// buttons, a dithered track and a raised thumb as long as the page is to the
// range. A bar that is of no use, or disabled, shows gray arrows and no thumb.
#include "platform/user/arrow_glyph.h"
#include "platform/user/paint.h"
#include "platform/user/scroll_bar_layout.h"
#include "platform/user/scrolling.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

// The glyph's centre in a button, pushed `shift` pixels down and right.
POINT GlyphCentre(const RECT& r, int shift) { return POINT{(r.left + r.right - 1) / 2 + shift, (r.top + r.bottom - 1) / 2 + shift}; }

// An arrow held down by the mouse shows flat, its glyph pushed down and right.
void DrawArrowButton(HDC dc, RECT r, Arrow arrow, bool enabled, bool pressed) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (pressed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    DrawArrowGlyph(dc, GlyphCentre(r, 1), arrow, GetSysColorBrush(COLOR_BTNTEXT));
    return;
  }
  RECT edge = r;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  if (enabled) {
    DrawArrowGlyph(dc, GlyphCentre(r, 0), arrow, GetSysColorBrush(COLOR_BTNTEXT));
  } else {
    DrawArrowGlyph(dc, GlyphCentre(r, 1), arrow, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    DrawArrowGlyph(dc, GlyphCentre(r, 0), arrow, GetSysColorBrush(COLOR_BTNSHADOW));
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
