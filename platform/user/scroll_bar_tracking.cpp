#include "platform/user/scroll_bar_tracking.h"

#include <optional>

#include "platform/user/capture_loop.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/scroll_bar_layout.h"
#include "platform/user/scrolling.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

// How far across the bar, on either side, the pointer may stray while it
// drags the thumb; beyond, the thumb goes back to where it was until the
// pointer returns.
constexpr LONG kThumbReach = 48;

std::optional<WORD> PressCode(ScrollBarPart part) {
  switch (part) {
    case ScrollBarPart::kFirstArrow: return SB_LINEUP;
    case ScrollBarPart::kLastArrow: return SB_LINEDOWN;
    case ScrollBarPart::kTrackBefore: return SB_PAGEUP;
    case ScrollBarPart::kTrackAfter: return SB_PAGEDOWN;
    default: return std::nullopt;
  }
}

// The thumb taken at `grab` (a point of the window) when the bar was at `original`.
class ThumbDrag {
 public:
  ThumbDrag(const ScrollBarLayout& bar, POINT grab)
      : bar_(bar), grab_(bar.Along(grab) - bar.ThumbOffset(bar.state.pos)), original_(bar.state.pos) {}

  // The position the thumb takes with the pointer at `at`.
  int PositionFor(POINT at) const {
    LONG across = bar_.vertical ? at.x : at.y;
    LONG from = bar_.vertical ? bar_.bar.left : bar_.bar.top, to = bar_.vertical ? bar_.bar.right : bar_.bar.bottom;
    if (across < from - kThumbReach || across >= to + kThumbReach) return original_;
    return bar_.PositionAt(bar_.Along(at) - grab_);
  }

 private:
  ScrollBarLayout bar_;
  LONG grab_;  // from the thumb's start to the pointer, along the track
  int original_;
};

}  // namespace

void TrackScrollBar(HWND window, int which, POINT start) {
  auto bar = LayOutScrollBar(window, which);
  if (!bar) return;
  POINT grab = ScreenToWindowPoint(window, start);
  ScrollBarPart part = bar->PartAt(grab);
  if (!bar->PartActs(part)) return;
  UINT message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  int position = bar->state.pos;
  if (part == ScrollBarPart::kThumb) SetTrackPosition(window, which, position);
  SetHeldPart(window, which, part);
  if (auto code = PressCode(part)) SendMessageW(window, message, *code, 0);
  ThumbDrag thumb(*bar, grab);
  RunCaptureLoop(window, [&](const MSG& event) {
    if (event.message != WM_MOUSEMOVE && event.message != WM_LBUTTONUP) return CaptureStep::kGoOn;
    POINT at = ScreenToWindowPoint(window, event.pt);
    bool held = event.message == WM_MOUSEMOVE;
    CaptureStep step = held ? CaptureStep::kGoOn : CaptureStep::kEnd;
    if (part != ScrollBarPart::kThumb) {
      // The part shows pressed while the pointer is on it; the thumb may
      // have moved since the press.
      auto now = LayOutScrollBar(window, which);
      SetHeldPart(window, which, held && now && now->PartAt(at) == part ? part : ScrollBarPart::kNone);
      return step;
    }
    int reached = thumb.PositionFor(at);
    if (held && reached == position) return step;
    position = reached;
    SetTrackPosition(window, which, position);
    SendMessageW(window, message, MAKELONG(held ? SB_THUMBTRACK : SB_THUMBPOSITION, static_cast<WORD>(position)), 0);
    return step;
  });
  SetHeldPart(window, which, ScrollBarPart::kNone);
  SendMessageW(window, message, SB_ENDSCROLL, 0);
}

}  // namespace korla::user
