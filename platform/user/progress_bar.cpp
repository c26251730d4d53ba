// The progress bar ("msctls_progress32"): a position in a range, drawn as
// blocks; stepping past the end starts over from the beginning.
#include <algorithm>

#include "platform/user/classes.h"
#include "platform/user/common_controls.h"
#include "platform/user/control_state.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct ProgressState {
  int low = 0;
  int high = 100;
  int position = 0;
  int step = 10;
};

int Clamp(const ProgressState& state, int value) { return std::clamp(value, state.low, std::max(state.low, state.high)); }

void Paint(HWND bar, const ProgressState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(bar, &paint);
  RECT r{};
  GetClientRect(bar, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  LONG span = std::max(state.high - state.low, 1);
  LONG filled = (r.right - r.left) * (state.position - state.low) / span;
  LONG blockWidth = std::max<LONG>((r.bottom - r.top) * 2 / 3, 2);
  for (LONG x = r.left + 1; x < r.left + filled; x += blockWidth + 2) {
    RECT block{x, r.top + 1, std::min(x + blockWidth, r.right - 1), r.bottom - 1};
    FillRect(dc, &block, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  EndPaint(bar, &paint);
}

LRESULT CALLBACK ProgressProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<ProgressState>(bar, message);
  if (!state) return DefWindowProcW(bar, message, wParam, lParam);
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(state->low, state->high);
      if (message == PBM_SETRANGE) {
        state->low = static_cast<SHORT>(LOWORD(lParam));
        state->high = static_cast<SHORT>(HIWORD(lParam));
      } else {
        state->low = static_cast<int>(wParam);
        state->high = static_cast<int>(lParam);
      }
      state->position = Clamp(*state, state->position);
      return old;
    }
    case PBM_GETRANGE:
      if (lParam) {
        auto* range = reinterpret_cast<int*>(lParam);
        range[0] = state->low;
        range[1] = state->high;
      }
      return wParam ? state->low : state->high;
    case PBM_SETPOS: return std::exchange(state->position, Clamp(*state, static_cast<int>(wParam)));
    case PBM_DELTAPOS: return std::exchange(state->position, Clamp(*state, state->position + static_cast<int>(wParam)));
    case PBM_GETPOS: return state->position;
    case PBM_SETSTEP: return std::exchange(state->step, static_cast<int>(wParam));
    case PBM_STEPIT: {
      int old = state->position, next = old + state->step, span = state->high - state->low;
      if (span > 0 && (next > state->high || next < state->low)) next = ((next - state->low) % span + span) % span + state->low;
      state->position = Clamp(*state, next);
      return old;
    }
    case WM_PAINT: Paint(bar, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY: DeleteControlState<ProgressState>(bar); return 0;
    default: return DefWindowProcW(bar, message, wParam, lParam);
  }
}

const SystemClass kProgressClass(PROGRESS_CLASSW, ProgressProc, kControlExtra);

}  // namespace
}  // namespace korla::user
