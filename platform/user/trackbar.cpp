// The track bar ("msctls_trackbar32"): a thumb on a channel over a range,
// moved by the keys, by a click beside the thumb (a page) or by dragging the
// thumb, telling the parent with WM_HSCROLL (WM_VSCROLL when vertical) and
// TB_ENDTRACK after each move.
#include <algorithm>

#include "platform/user/classes.h"
#include "platform/user/common_controls.h"
#include "platform/user/control_state.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct TrackState {
  int low = 0;
  int high = 100;
  int position = 0;
  int page = 20;
  int line = 1;
  bool dragging = false;  // the thumb follows the mouse
};

constexpr LONG kChannelInset = 8;

RECT Channel(HWND bar) {
  RECT r{};
  GetClientRect(bar, &r);
  LONG middle = (r.top + r.bottom) / 2;
  return RECT{r.left + kChannelInset, middle - 2, r.right - kChannelInset, middle + 2};
}

RECT Thumb(const RECT& channel, const TrackState& state) {
  LONG span = std::max(state.high - state.low, 1);
  LONG x = channel.left + (channel.right - channel.left) * (state.position - state.low) / span;
  LONG middle = (channel.top + channel.bottom) / 2;
  return RECT{x - 5, middle - 9, x + 6, middle + 9};
}

// The position nearest to a point of the channel.
int PositionAt(const RECT& channel, const TrackState& state, LONG x) {
  LONG width = std::max<LONG>(channel.right - channel.left, 1);
  LONG span = state.high - state.low;
  LONG offset = std::clamp<LONG>(x - channel.left, 0, width);
  return state.low + static_cast<int>((offset * span + width / 2) / width);
}

void Tell(HWND bar, WORD code, int position) {
  UINT message = (GetWindowLongW(bar, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(GetParent(bar), message, MAKELONG(code, position), reinterpret_cast<LPARAM>(bar));
}

void Key(HWND bar, TrackState& state, WPARAM key) {
  int target;
  WORD code;
  switch (key) {
    case VK_LEFT: case VK_UP: target = state.position - state.line; code = TB_LINEUP; break;
    case VK_RIGHT: case VK_DOWN: target = state.position + state.line; code = TB_LINEDOWN; break;
    case VK_PRIOR: target = state.position - state.page; code = TB_PAGEUP; break;
    case VK_NEXT: target = state.position + state.page; code = TB_PAGEDOWN; break;
    case VK_HOME: target = state.low; code = TB_TOP; break;
    case VK_END: target = state.high; code = TB_BOTTOM; break;
    default: return;
  }
  state.position = std::clamp(target, state.low, std::max(state.low, state.high));
  InvalidateRect(bar, nullptr, TRUE);
  Tell(bar, code, state.position);
  Tell(bar, TB_ENDTRACK, state.position);
}

// A press on the thumb takes it along; beside it, a page towards the press.
void Press(HWND bar, TrackState& state, POINT at) {
  SetFocus(bar);
  RECT channel = Channel(bar), thumb = Thumb(channel, state);
  if (PtInRect(&thumb, at)) {
    state.dragging = true;
    SetCapture(bar);
    return;
  }
  Key(bar, state, at.x < thumb.left ? VK_PRIOR : VK_NEXT);
}

void Follow(HWND bar, TrackState& state, POINT at) {
  int position = PositionAt(Channel(bar), state, at.x);
  if (position == state.position) return;
  state.position = position;
  InvalidateRect(bar, nullptr, TRUE);
  Tell(bar, TB_THUMBTRACK, position);
}

void Release(HWND bar, TrackState& state) {
  if (!state.dragging) return;
  state.dragging = false;
  ReleaseCapture();
  Tell(bar, TB_THUMBPOSITION, state.position);
  Tell(bar, TB_ENDTRACK, state.position);
}

void Paint(HWND bar, const TrackState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(bar, &paint);
  RECT r{};
  GetClientRect(bar, &r);
  HBRUSH background = ParentColors(bar, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, background ? background : GetSysColorBrush(COLOR_BTNFACE));
  RECT channel = Channel(bar);
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
  RECT thumb = Thumb(channel, state);
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  EndPaint(bar, &paint);
}

LRESULT CALLBACK TrackProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<TrackState>(bar, message);
  if (!state) return DefWindowProcW(bar, message, wParam, lParam);
  auto clamp = [state](int value) { return std::clamp(value, state->low, std::max(state->low, state->high)); };
  switch (message) {
    case TBM_GETPOS: return state->position;
    case TBM_SETPOS: state->position = clamp(static_cast<int>(lParam)); return 0;
    case TBM_GETRANGEMIN: return state->low;
    case TBM_GETRANGEMAX: return state->high;
    case TBM_SETRANGE:
      state->low = static_cast<SHORT>(LOWORD(lParam));
      state->high = static_cast<SHORT>(HIWORD(lParam));
      state->position = clamp(state->position);
      return 0;
    case TBM_SETRANGEMIN: state->low = static_cast<int>(lParam); state->position = clamp(state->position); return 0;
    case TBM_SETRANGEMAX: state->high = static_cast<int>(lParam); state->position = clamp(state->position); return 0;
    case TBM_SETPAGESIZE: return std::exchange(state->page, static_cast<int>(lParam));
    case TBM_GETPAGESIZE: return state->page;
    case TBM_SETLINESIZE: return std::exchange(state->line, static_cast<int>(lParam));
    case TBM_GETLINESIZE: return state->line;
    case TBM_SETTICFREQ: return 0;
    case WM_KEYDOWN: Key(bar, *state, wParam); return 0;
    case WM_LBUTTONDOWN:
      Press(bar, *state, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    case WM_MOUSEMOVE:
      if (state->dragging) Follow(bar, *state, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONUP: Release(bar, *state); return 0;
    case WM_CAPTURECHANGED: state->dragging = false; return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(bar, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY: DeleteControlState<TrackState>(bar); return 0;
    default: return DefWindowProcW(bar, message, wParam, lParam);
  }
}

const SystemClass kTrackbarClass(TRACKBAR_CLASSW, TrackProc, kControlExtra);

}  // namespace
}  // namespace korla::user
