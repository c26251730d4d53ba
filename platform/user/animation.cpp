#include "platform/user/animation.h"

#include <deque>
#include <mutex>

#include "platform/kernel/clock.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace {

bool ValidFlags(DWORD flags, DWORD style) {
  constexpr DWORD kHorizontal = AW_HOR_POSITIVE | AW_HOR_NEGATIVE, kVertical = AW_VER_POSITIVE | AW_VER_NEGATIVE;
  if ((flags & kHorizontal) == kHorizontal || (flags & kVertical) == kVertical) return false;
  if ((flags & AW_HIDE) && (flags & AW_ACTIVATE)) return false;
  if ((flags & AW_BLEND) && (style & WS_CHILD)) return false;
  // A roll (the default) or a slide runs in a direction; fading and growing from the centre need none.
  if (!(flags & (AW_BLEND | AW_CENTER)) && !(flags & (kHorizontal | kVertical))) return false;
  bool visible = style & WS_VISIBLE;
  return (flags & AW_HIDE) ? visible : !visible;
}

constexpr std::size_t kKeptFlights = 16;
std::mutex flightLock;
std::deque<korla::user::CaptionFlight>& Flights() {
  static std::deque<korla::user::CaptionFlight> flights;
  return flights;
}

}  // namespace

BOOL WINAPI AnimateWindow(HWND window, DWORD time, DWORD flags) {
  DWORD style;
  {
    std::lock_guard guard(korla::user::TableLock());
    auto found = korla::user::FindWindowLockedOrError(window);
    if (!found) return FALSE;
    if (found->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_SUCCESS);
      return FALSE;
    }
    style = found->style;
  }
  if (!ValidFlags(flags, style)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  korla::clock::SleepMs(time);
  ShowWindow(window, (flags & AW_HIDE) ? SW_HIDE : (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}

BOOL WINAPI DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to) {
  if (window && !IsWindow(window)) return FALSE;
  if (!from || !to || (animation != IDANI_OPEN && animation != IDANI_CAPTION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(flightLock);
  auto& flights = Flights();
  flights.push_back({window, *from, *to});
  if (flights.size() > kKeptFlights) flights.pop_front();
  return TRUE;
}

std::vector<korla::user::CaptionFlight> korla::user::TakeCaptionFlights() {
  std::lock_guard guard(flightLock);
  std::vector<CaptionFlight> taken(Flights().begin(), Flights().end());
  Flights().clear();
  return taken;
}
