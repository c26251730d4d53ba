/*
 * Lays out the standard scroll bars of a window in the window's own coordinates and converts
 * between thumb positions and pixels. LayOutScrollBars copies the window's style, rectangle and
 * bar states under the table lock, then calls LayOut once for each bar the style shows. LayOut
 * divides a bar into two arrows, a track and a thumb. ScrollBarLayout's methods then work only on
 * that copy: ThumbOffset and PositionAt map positions to pixels and back through Steps and
 * thumbRoom, while PartAt and MiddleOf place the thumb at the shown position. The two point
 * functions shift screen points by the window rectangle, mirroring x for a mirrored window.
 */
#include "platform/user/scroll_bar_layout.h"

#include <algorithm>

#include "platform/user/window.h"

namespace korla::user {
namespace {

// The shortest thumb allowed; a track shorter than this gets no thumb at all.
constexpr LONG kMinThumb = 8;

// One bar in `r`: the arrows at its ends (sharing the length when it is
// short), the track between them and the thumb as long on the track as the
// page is to the range, or a bar's width when there is no page.
ScrollBarLayout LayOut(const RECT& r, const ScrollBarState& state, bool vertical) {
  ScrollBarLayout layout;
  layout.vertical = vertical;
  layout.state = state;
  layout.bar = r;
  LONG length = vertical ? r.bottom - r.top : r.right - r.left;
  LONG arrow = std::min(kScrollBarWidth, length / 2);  // as long as the bar is wide
  if (vertical) {
    layout.firstArrow = RECT{r.left, r.top, r.right, r.top + arrow};
    layout.lastArrow = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
    layout.track = RECT{r.left, r.top + arrow, r.right, r.bottom - arrow};
  } else {
    layout.firstArrow = RECT{r.left, r.top, r.left + arrow, r.bottom};
    layout.lastArrow = RECT{r.right - arrow, r.top, r.right, r.bottom};
    layout.track = RECT{r.left + arrow, r.top, r.right - arrow, r.bottom};
  }
  LONG trackLength = length - 2 * arrow;
  // On this early return thumbLength stays empty and thumbRoom stays 0, so ThumbAt gives an empty
  // rectangle and PositionAt gives min.
  if (!layout.Acts() || trackLength < kMinThumb) return layout;
  // The span is computed in long long so that max - min + 1 cannot overflow int, even for a range
  // of INT_MIN to INT_MAX.
  long long span = static_cast<long long>(state.max) - state.min + 1;
  // Example: a track of 100 with page 10 over 0..99 gives 100 * 10 / 100 = 10; a track of 150 with
  // page 10 over 0..49 gives 30.
  LONG thumb = state.page ? static_cast<LONG>(trackLength * static_cast<long long>(state.page) / span) : kScrollBarWidth;
  layout.thumbLength = std::clamp(thumb, kMinThumb, trackLength);
  // How far the thumb can travel: 100 - 10 = 90 for the vertical example.
  layout.thumbRoom = trackLength - *layout.thumbLength;
  return layout;
}

// The number of positions past the first that the thumb can take.
long long Steps(const ScrollBarState& state) {
  // A page of 0 counts as 1. Example: 0..99 with page 10 gives 90 steps; with no page it gives 99.
  return static_cast<long long>(state.max) - state.min + 1 - std::max<long long>(state.page, 1);
}

}  // namespace

bool ScrollBarLayout::PartActs(ScrollBarPart part) const {
  switch (part) {
    case ScrollBarPart::kNone: return false;
    case ScrollBarPart::kFirstArrow: return FirstArrowActs();
    case ScrollBarPart::kLastArrow: return LastArrowActs();
    default: return Acts();
  }
}

LONG ScrollBarLayout::ThumbOffset(int position) const {
  long long steps = Steps(state);
  if (steps <= 0) return 0;
  // Example: position 10 on 0..49 with page 10 gives 40 steps and a room of 120, so the offset is
  // 120 * 10 / 40 = 30.
  long long from = std::clamp<long long>(static_cast<long long>(position) - state.min, 0, steps);
  return static_cast<LONG>(thumbRoom * from / steps);
}

int ScrollBarLayout::PositionAt(LONG offset) const {
  long long steps = Steps(state);
  if (steps <= 0 || thumbRoom <= 0) return state.min;
  offset = std::clamp<LONG>(offset, 0, thumbRoom);
  // The first position whose thumb lies at `offset` or beyond, or the one
  // before it when that lies nearer.
  long long step = (offset * steps + thumbRoom - 1) / thumbRoom;
  auto at = [&](long long s) { return ThumbOffset(static_cast<int>(state.min + s)); };
  if (step > 0 && offset - at(step - 1) < at(step) - offset) --step;
  return static_cast<int>(state.min + step);
}

RECT ScrollBarLayout::ThumbAt(int position) const {
  if (!thumbLength) return RECT{};
  LONG from = ThumbOffset(position);
  // The thumb covers the bar's full width and begins at the track's start plus the offset.
  if (vertical) return RECT{bar.left, track.top + from, bar.right, track.top + from + *thumbLength};
  return RECT{track.left + from, bar.top, track.left + from + *thumbLength, bar.bottom};
}

ScrollBarPart ScrollBarLayout::PartAt(POINT at) const {
  if (!PtInRect(&bar, at)) return ScrollBarPart::kNone;
  if (PtInRect(&firstArrow, at)) return ScrollBarPart::kFirstArrow;
  if (PtInRect(&lastArrow, at)) return ScrollBarPart::kLastArrow;
  if (!thumbLength) return ScrollBarPart::kNone;
  RECT thumb = ThumbAt(ShownPosition());
  // The thumb's far edge is exclusive, so a point exactly on it falls on kTrackAfter.
  if (Along(at) < (vertical ? thumb.top : thumb.left)) return ScrollBarPart::kTrackBefore;
  if (Along(at) >= (vertical ? thumb.bottom : thumb.right)) return ScrollBarPart::kTrackAfter;
  return ScrollBarPart::kThumb;
}

std::optional<POINT> ScrollBarLayout::MiddleOf(ScrollBarPart part) const {
  RECT thumb = ThumbAt(ShownPosition()), r{};
  switch (part) {
    case ScrollBarPart::kNone: return std::nullopt;
    case ScrollBarPart::kFirstArrow: r = firstArrow; break;
    case ScrollBarPart::kLastArrow: r = lastArrow; break;
    case ScrollBarPart::kThumb: r = thumb; break;
    case ScrollBarPart::kTrackBefore:
      if (!thumbLength) return std::nullopt;
      r = vertical ? RECT{bar.left, track.top, bar.right, thumb.top} : RECT{track.left, bar.top, thumb.left, bar.bottom};
      break;
    case ScrollBarPart::kTrackAfter:
      if (!thumbLength) return std::nullopt;
      r = vertical ? RECT{bar.left, thumb.bottom, bar.right, track.bottom} : RECT{thumb.right, bar.top, track.right, bar.bottom};
      break;
  }
  // An empty part gives nullopt, such as the track before a thumb that sits at min.
  if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

ScrollBarsLayout LayOutScrollBars(HWND handle) {
  DWORD style = 0, exStyle = 0;
  RECT rect{};
  std::array<ScrollBarState, 2> states{};
  {
    // The window's data is only copied while the lock is held; the layout is computed after the
    // lock is released, so the result is a snapshot.
    std::lock_guard guard(TableLock());
    auto window = FindWindowLocked(handle);
    if (!window) return {};
    style = window->style;
    exStyle = window->exStyle;
    rect = ScreenRectLocked(*window);
    if (window->scrollBars) states = *window->scrollBars;
  }
  bool showsVertical = style & WS_VSCROLL, showsHorizontal = style & WS_HSCROLL;
  if (!showsVertical && !showsHorizontal) return {};
  RECT frame = FrameInsets(style, exStyle);
  // Rectangle inside the frame, measured from the top-left corner of the window rectangle.
  RECT inside{frame.left, frame.top, rect.right - rect.left - frame.right, rect.bottom - rect.top - frame.bottom};
  // The vertical bar runs down the right side (the left with
  // WS_EX_LEFTSCROLLBAR) above the horizontal one, which runs along the bottom.
  bool left = exStyle & WS_EX_LEFTSCROLLBAR;
  // The vertical bar ends above the horizontal row.
  LONG bottom = showsHorizontal ? inside.bottom - kScrollBarWidth : inside.bottom;
  RECT column = left ? RECT{inside.left, inside.top, inside.left + kScrollBarWidth, bottom}
                     : RECT{inside.right - kScrollBarWidth, inside.top, inside.right, bottom};
  ScrollBarsLayout layout;
  if (showsVertical) layout.vertical = LayOut(column, states[SB_VERT], true);
  if (!showsHorizontal) return layout;
  RECT row{inside.left, bottom, inside.right, inside.bottom};
  if (showsVertical) {
    // The corner lies under the vertical column, and the row is cut off where the column begins.
    layout.corner = RECT{column.left, bottom, column.right, inside.bottom};
    (left ? row.left : row.right) = left ? column.right : column.left;
  }
  layout.horizontal = LayOut(row, states[SB_HORZ], false);
  return layout;
}

std::optional<ScrollBarLayout> LayOutScrollBar(HWND window, int bar) {
  auto bars = LayOutScrollBars(window);
  // Any other bar, such as SB_CTL or SB_BOTH, gives nullopt.
  return bar == SB_VERT ? bars.vertical : bar == SB_HORZ ? bars.horizontal : std::nullopt;
}

// A mirrored window's pixel at x is the one at width - 1 - x, as in its DCs.
POINT ScreenToWindowPoint(HWND handle, POINT screen) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return screen;
  RECT rect = ScreenRectLocked(*window);
  // Mirrored example: when rect.right is 600, screen x 599 maps to 0.
  return POINT{Mirrored(*window) ? rect.right - 1 - screen.x : screen.x - rect.left, screen.y - rect.top};
}

POINT WindowToScreenPoint(HWND handle, POINT at) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return at;
  RECT rect = ScreenRectLocked(*window);
  // This reverses ScreenToWindowPoint, so a mirrored x of 0 maps back to rect.right - 1.
  return POINT{Mirrored(*window) ? rect.right - 1 - at.x : rect.left + at.x, rect.top + at.y};
}

}  // namespace korla::user
