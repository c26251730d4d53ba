// The up-down control ("msctls_updown32"): two arrows that step a position
// in a range. Each step asks the parent first (UDN_DELTAPOS), then shows the
// position in the buddy window and tells the parent with WM_VSCROLL
// (WM_HSCROLL when horizontal). By default the range runs from 100 down to 0,
// so the up arrow steps towards 0.
//
// The acceleration table (UDM_SETACCEL) gives the increment of each step by
// how long an arrow has been held. A press here steps once, by the increment
// in force when the arrow goes down: that of the first entry.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/common_controls.h"
#include "platform/user/control_state.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct UpDownState {
  int lower = 100;
  int upper = 0;
  int position = 0;
  HWND buddy = nullptr;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
};

DWORD Style(HWND control) { return static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)); }

void ShowInBuddy(HWND control, const UpDownState& state) {
  if (!state.buddy || !(Style(control) & UDS_SETBUDDYINT)) return;
  SetWindowTextW(state.buddy, text::Utf8ToUtf16(std::to_string(state.position)).c_str());
}

// UDS_ALIGNRIGHT and UDS_ALIGNLEFT: the control stands beside the buddy's
// right or left edge, as high as the buddy, which gives up the room it takes.
// A control made without a width takes the width of a scroll bar.
void AlignWithBuddy(HWND control, HWND buddy) {
  DWORD side = Style(control) & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT);
  HWND parent = GetParent(control);
  if (!side || !buddy || GetParent(buddy) != parent) return;
  RECT place{}, own{};
  GetWindowRect(buddy, &place);
  GetWindowRect(control, &own);
  MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&place), 2);
  LONG width = own.right > own.left ? own.right - own.left : GetSystemMetrics(SM_CXVSCROLL);
  LONG height = place.bottom - place.top;
  LONG buddyWidth = std::max<LONG>(place.right - place.left - width, 0);
  bool right = side & UDS_ALIGNRIGHT;
  LONG buddyLeft = right ? place.left : place.right - buddyWidth;
  SetWindowPos(buddy, nullptr, buddyLeft, place.top, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(control, nullptr, right ? buddyLeft + buddyWidth : place.left, place.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// One step of the arrow pressed: up (towards upper) or down.
void Step(HWND control, UpDownState& state, bool up) {
  int direction = state.upper >= state.lower ? 1 : -1;
  int increment = static_cast<int>(state.accel.front().nInc);
  int delta = up ? direction * increment : -direction * increment;
  NMUPDOWN notify{{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), UDN_DELTAPOS}, state.position, delta};
  if (SendMessageW(GetParent(control), WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify))) return;
  int low = std::min(state.lower, state.upper), high = std::max(state.lower, state.upper);
  int next = state.position + notify.iDelta;
  if (next < low || next > high) {
    // Without wrapping, a step stops at the end it would pass.
    if (Style(control) & UDS_WRAP) next = next < low ? high : low;
    else if ((next = std::clamp(next, low, high)) == state.position) return;
  }
  state.position = next;
  ShowInBuddy(control, state);
  UINT message = (Style(control) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  SendMessageW(GetParent(control), message, MAKELONG(SB_THUMBPOSITION, state.position), reinterpret_cast<LPARAM>(control));
  SendMessageW(GetParent(control), message, MAKELONG(SB_ENDSCROLL, state.position), reinterpret_cast<LPARAM>(control));
}

void Paint(HWND control) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  RECT r{};
  GetClientRect(control, &r);
  LONG middle = (r.top + r.bottom) / 2;
  for (int half = 0; half < 2; ++half) {
    RECT button{r.left, half ? middle : r.top, r.right, half ? r.bottom : middle};
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    for (int i = 0; i < 3; ++i) {  // an arrow of rows 1, 3 and 5 pixels wide
      int y = half ? cy - 1 + i : cy + 1 - i;
      RECT row{cx - i, y, cx + i + 1, y + 1};
      FillRect(dc, &row, GetSysColorBrush(COLOR_BTNTEXT));
    }
  }
  EndPaint(control, &paint);
}

LRESULT CALLBACK UpDownProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<UpDownState>(control, message);
  if (!state) return DefWindowProcW(control, message, wParam, lParam);
  auto clamp = [state](int value) {
    return std::clamp(value, std::min(state->lower, state->upper), std::max(state->lower, state->upper));
  };
  switch (message) {
    case WM_CREATE:
      if (Style(control) & UDS_AUTOBUDDY) state->buddy = GetWindow(control, GW_HWNDPREV);
      AlignWithBuddy(control, state->buddy);
      return 0;
    case UDM_SETRANGE:
      state->upper = static_cast<SHORT>(LOWORD(lParam));
      state->lower = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE: return MAKELONG(state->upper, state->lower);
    case UDM_SETRANGE32:
      state->lower = static_cast<int>(wParam);
      state->upper = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = state->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = state->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = state->position;
      state->position = clamp(static_cast<int>(message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : lParam));
      ShowInBuddy(control, *state);
      return old;
    }
    case UDM_GETPOS: return MAKELONG(state->position, 0);
    case UDM_GETPOS32:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return state->position;
    case UDM_SETBUDDY: {
      HWND old = std::exchange(state->buddy, reinterpret_cast<HWND>(wParam));
      AlignWithBuddy(control, state->buddy);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(state->buddy);
    case UDM_SETACCEL: {
      auto* table = reinterpret_cast<const UDACCEL*>(lParam);
      if (wParam == 0 || !table) return FALSE;
      state->accel.assign(table, table + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* table = reinterpret_cast<UDACCEL*>(lParam);
      if (table) std::copy_n(state->accel.begin(), std::min<std::size_t>(wParam, state->accel.size()), table);
      return static_cast<LRESULT>(state->accel.size());
    }
    case WM_LBUTTONDOWN: {
      RECT r{};
      GetClientRect(control, &r);
      if (IsWindowEnabled(control)) Step(control, *state, static_cast<SHORT>(HIWORD(lParam)) < (r.top + r.bottom) / 2);
      return 0;
    }
    case WM_PAINT: Paint(control); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY: DeleteControlState<UpDownState>(control); return 0;
    default: return DefWindowProcW(control, message, wParam, lParam);
  }
}

const SystemClass kUpDownClass(UPDOWN_CLASSW, UpDownProc, kControlExtra);

}  // namespace
}  // namespace korla::user
