#include "platform/user/scroll_bar_tracking.h"

#include <optional>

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

bool Acts(const ScrollBarLayout& bar, ScrollBarPart part) {
  switch (part) {
    case ScrollBarPart::kNone: return false;
    case ScrollBarPart::kFirstArrow: return bar.FirstArrowActs();
    case ScrollBarPart::kLastArrow: return bar.LastArrowActs();
    default: return bar.Acts();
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
  if (!Acts(*bar, part)) return;
  UINT message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  int position = bar->state.pos;
  SetCapture(window);
  if (part == ScrollBarPart::kThumb) SetTrackPosition(window, which, position);
  SetHeldPart(window, which, part);
  if (auto code = PressCode(part)) SendMessageW(window, message, *code, 0);
  ThumbDrag thumb(*bar, grab);
  MSG event{};
  bool held = true;
  while (held && GetCapture() == window) {
    BOOL got = GetMessageW(&event, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(event.wParam));
      break;
    }
    switch (event.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        POINT at = ScreenToWindowPoint(window, event.pt);
        held = event.message == WM_MOUSEMOVE;
        if (part != ScrollBarPart::kThumb) {
          // The part shows pressed while the pointer is on it; the thumb may
          // have moved since the press.
          auto now = LayOutScrollBar(window, which);
          SetHeldPart(window, which, held && now && now->PartAt(at) == part ? part : ScrollBarPart::kNone);
          break;
        }
        int reached = thumb.PositionFor(at);
        if (held && reached == position) break;
        position = reached;
        SetTrackPosition(window, which, position);
        SendMessageW(window, message, MAKELONG(held ? SB_THUMBTRACK : SB_THUMBPOSITION, static_cast<WORD>(position)), 0);
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        break;  // the bar has the mouse until the left button goes up
      default:
        TranslateMessage(&event);
        DispatchMessageW(&event);
    }
  }
  SetHeldPart(window, which, ScrollBarPart::kNone);
  if (GetCapture() == window) ReleaseCapture();
  SendMessageW(window, message, SB_ENDSCROLL, 0);
}

}  // namespace korla::user
