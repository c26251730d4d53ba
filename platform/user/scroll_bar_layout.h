// Where the parts of a window's standard scroll bars lie: the arrows at the
// ends, the track between them and the thumb on it. Painting and the mouse
// both take the bars from here.
//
// Places are in the window's own coordinates, those its frame is drawn in:
// from the top-left corner of its window rectangle, with x running leftwards
// from its right edge when the window is mirrored (WS_EX_LAYOUTRTL), so that
// a mirrored window has its bars mirrored as it has its frame.
#pragma once

#include <optional>

#include "platform/user/scroll_bar.h"
#include "platform/user/window_table.h"

namespace korla::user {

struct ScrollBarLayout {
  bool vertical = true;
  ScrollBarState state;
  RECT bar{};
  RECT firstArrow{};  // up or left
  RECT lastArrow{};   // down or right
  RECT track{};
  // The thumb's length and how far it can travel along the track; no thumb
  // while the bar is of no use, disabled, or too short to hold one.
  std::optional<LONG> thumbLength;
  LONG thumbRoom = 0;

  // Whether the bar acts at all (it is of use, its page showing less than
  // its range, and not disabled), and whether each arrow does.
  bool Acts() const { return state.Needed() && state.disabled != ESB_DISABLE_BOTH; }
  bool FirstArrowActs() const { return Acts() && !(state.disabled & ESB_DISABLE_LTUP); }
  bool LastArrowActs() const { return Acts() && !(state.disabled & ESB_DISABLE_RTDN); }
  // Whether a press on the part does anything: on an arrow when it acts, on
  // the track or the thumb when the bar does.
  bool PartActs(ScrollBarPart part) const;
  // Where the thumb shows: where it is dragged to while the mouse holds it.
  int ShownPosition() const { return state.held == ScrollBarPart::kThumb ? state.trackPos : state.pos; }

  // Where along the track the thumb starts when the bar is at `position`,
  // and the position whose thumb lies nearest to `offset` (the first of
  // those that lie there when positions outnumber the pixels).
  LONG ThumbOffset(int position) const;
  int PositionAt(LONG offset) const;
  // The thumb shown at `position`; empty when the bar has none.
  RECT ThumbAt(int position) const;

  // The part under a point of the window; kNone off the bar and on a track
  // that shows no thumb.
  ScrollBarPart PartAt(POINT at) const;
  // The middle of a part, where a person presses it; nullopt for a part that
  // shows no room (the track before a thumb at its start...).
  std::optional<POINT> MiddleOf(ScrollBarPart part) const;
  // The coordinate of a point along the bar.
  LONG Along(POINT at) const { return vertical ? at.y : at.x; }
};

struct ScrollBarsLayout {
  std::optional<ScrollBarLayout> vertical;
  std::optional<ScrollBarLayout> horizontal;
  std::optional<RECT> corner;  // the box between the two bars when both show
};

// The bars the window's style shows, laid out inside its frame, caption and
// edges; nothing for a window that is gone.
ScrollBarsLayout LayOutScrollBars(HWND window);
std::optional<ScrollBarLayout> LayOutScrollBar(HWND window, int bar);

// Points of the screen in the window's own coordinates and back.
POINT ScreenToWindowPoint(HWND window, POINT screen);
POINT WindowToScreenPoint(HWND window, POINT at);

}  // namespace korla::user
