/*
 * Keeps one mouse-tracking record per thread queue: the tracked window, its TME flags, the hover
 * time, and the rectangle and host time at which a hover becomes due. TrackMouseEvent queries,
 * cancels or sets that record for the calling thread. NotePointerOver restarts the hover countdown
 * when the pointer strays out of the hover rectangle. NotePointerLeft clears the record and posts
 * the leave message, and PostDueHoverLocked posts the hover message once it is due and tells the
 * caller when to look again. Each of these reads and writes the record under TableLock().
 */
#include "platform/user/mouse_tracking.h"

#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/user/mouse.h"
#include "platform/user/mouse_input.h"
#include "platform/user/pointer.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// The hover rectangle: this wide and high around the point the rest began at.
constexpr LONG kHoverWidth = 4;
constexpr LONG kHoverHeight = 4;

void StartHover(MouseTracking& tracking, POINT at) {
  // Spans half the size on each side of `at`. For (100, 50) it gives {98, 48, 102, 52}, and
  // PtInRect leaves out the right and bottom edges, so x 98 to 101 and y 48 to 51 count as
  // resting.
  tracking.hoverRect = RECT{at.x - kHoverWidth / 2, at.y - kHoverHeight / 2, at.x + kHoverWidth / 2, at.y + kHoverHeight / 2};
  // hoverTime is in machine milliseconds; clock::ToHost turns it into a host duration before it is
  // added to steady_clock::now().
  tracking.hoverDue = std::chrono::steady_clock::now() + clock::ToHost(tracking.hoverTime);
}

// Under TableLock(): the hover message for the pointer resting at `at`.
MSG HoverMessageLocked(const Window& window, const MouseTracking& tracking, const PointerState& pointer) {
  // The nonclient message carries the hit-test code in wParam and screen coordinates in lParam.
  // The client message carries key and button flags and client coordinates. MAKELONG keeps 16 bits
  // of each coordinate.
  if (tracking.flags & TME_NONCLIENT)
    return MSG{window.handle, WM_NCMOUSEHOVER, static_cast<WPARAM>(pointer.area), MAKELONG(pointer.position.x, pointer.position.y),
               MessageTime(), pointer.position, 0};
  POINT client = ClientPointLocked(window, pointer.position);
  return MSG{window.handle, WM_MOUSEHOVER, MouseKeyFlags(pointer.buttons), MAKELONG(client.x, client.y), MessageTime(),
             pointer.position, 0};
}

}  // namespace

std::chrono::steady_clock::time_point PostDueHoverLocked(ThreadQueue& queue) {
  auto& tracking = queue.mouseTracking;
  // The checks run in this order: no hover pending, then the tracked window is gone, then the
  // hover is not yet due. Only after all three does it post.
  if (!(tracking.flags & TME_HOVER)) return std::chrono::steady_clock::time_point::max();
  auto window = FindWindowLocked(tracking.window);
  if (!window) {
    // The window no longer exists, so the whole record is dropped, leave tracking included, and no
    // leave message is posted.
    tracking = MouseTracking{};
    return std::chrono::steady_clock::time_point::max();
  }
  if (std::chrono::steady_clock::now() < tracking.hoverDue) return tracking.hoverDue;
  // The message uses the pointer as it is when posted, not where the rest began.
  PostLocked(queue, HoverMessageLocked(*window, tracking, ReadPointer()));
  // Only TME_HOVER is cleared, so leave tracking stays on. Another hover needs another
  // TrackMouseEvent call.
  tracking.flags &= ~TME_HOVER;
  return std::chrono::steady_clock::time_point::max();
}

void NotePointerOver(DWORD threadId, HWND window, POINT screen) {
  std::lock_guard guard(TableLock());
  auto queue = QueueOfLocked(threadId, false);
  // Moves inside the hover rectangle keep the running countdown. Only a move out of it, over the
  // tracked window with a hover pending, restarts it.
  if (!queue || queue->mouseTracking.window != window || !(queue->mouseTracking.flags & TME_HOVER) ||
      PtInRect(&queue->mouseTracking.hoverRect, screen))
    return;
  StartHover(queue->mouseTracking, screen);
  // Wakes whatever waits on the queue so it can recompute its wait against the later hoverDue.
  queue->changed.notify_all();
}

DWORD NotePointerLeft(HWND handle, LRESULT area) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  auto queue = window ? QueueOfLocked(window->threadId, false) : nullptr;
  if (!queue || queue->mouseTracking.window != handle) return 0;
  auto& tracking = queue->mouseTracking;
  bool nonclient = tracking.flags & TME_NONCLIENT;
  // A nonclient record ignores the pointer leaving the client area (area == HTCLIENT), and a
  // client record ignores it leaving the nonclient area.
  if (nonclient == (area == HTCLIENT)) return 0;  // the pointer left the other area
  bool leave = tracking.flags & TME_LEAVE;
  // Cleared before posting, which also drops any pending hover.
  tracking = MouseTracking{};
  if (!leave) return 0;
  PostLocked(*queue, MSG{handle, static_cast<UINT>(nonclient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE), 0, 0, MessageTime(), {}, 0});
  return window->threadId;
}

std::optional<DWORD> HoverRemaining(HWND handle) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  auto queue = window ? QueueOfLocked(window->threadId, false) : nullptr;
  if (!queue || queue->mouseTracking.window != handle || !(queue->mouseTracking.flags & TME_HOVER)) return std::nullopt;
  auto left = queue->mouseTracking.hoverDue - std::chrono::steady_clock::now();
  // A hover already due reports 0 rather than a negative wait.
  if (left <= std::chrono::nanoseconds::zero()) return 0;
  // Machine milliseconds, rounded up so that the wait reaches the due time.
  auto perMs = clock::ToHost(1);
  // Guards the division below against a zero or negative host length.
  if (perMs <= std::chrono::nanoseconds::zero()) return 0;
  // Rounds up. If one machine millisecond is 2 ms on the host and 3 ms are left, (3 ms + 2 ms - 1
  // ns) / 2 ms gives 2. Truncating would give 1, and a wait of that length would end before the
  // hover is due.
  return static_cast<DWORD>((left + perMs - std::chrono::nanoseconds(1)) / perMs);
}

}  // namespace korla::user

using namespace korla::user;

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT request) {
  // cbSize must match this structure exactly; anything else fails before the lock is taken.
  if (!request || request->cbSize != sizeof *request) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::unique_lock lock(TableLock());
  auto queue = CurrentQueueLocked();
  auto& tracking = queue->mouseTracking;
  if (request->dwFlags & TME_QUERY) {
    request->dwFlags = tracking.flags;
    request->hwndTrack = tracking.window;
    // The hover time is reported only while a hover is still pending.
    request->dwHoverTime = (tracking.flags & TME_HOVER) ? tracking.hoverTime : 0;
    return TRUE;
  }
  HWND handle = request->hwndTrack;
  auto window = FindWindowLockedOrError(handle);
  // Only windows of the calling thread can be tracked. ERROR_ACCESS_DENIED is set only when the
  // window exists but belongs to another thread.
  if (!window || window->threadId != GetCurrentThreadId()) {
    lock.unlock();
    if (window) SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD kinds = request->dwFlags & (TME_HOVER | TME_LEAVE);
  DWORD area = request->dwFlags & TME_NONCLIENT;
  if (request->dwFlags & TME_CANCEL) {
    // A cancel matches only the same window and the same client or nonclient area. A cancel that
    // matches nothing still returns TRUE.
    if (tracking.window == handle && (tracking.flags & TME_NONCLIENT) == area) {
      tracking.flags &= ~kinds;
      // Once neither hover nor leave is left, the record resets, so a later query reports no
      // window.
      if (!(tracking.flags & (TME_HOVER | TME_LEAVE))) tracking = MouseTracking{};
    }
    return TRUE;
  }
  PointerState pointer = ReadPointer();
  // True when the pointer is over another window or over the other area. For example, client
  // tracking is asked for (area 0) while the pointer is on the caption. No record is kept then.
  if (pointer.under != handle || (pointer.area == HTCLIENT) == (area != 0)) {
    // The pointer is not there: the leave is noticed at once.
    if (kinds & TME_LEAVE)
      PostLocked(*queue, MSG{handle, static_cast<UINT>(area ? WM_NCMOUSELEAVE : WM_MOUSELEAVE), 0, 0, MessageTime(), {}, 0});
    return TRUE;
  }
  // A new window or area discards the old record. The same window and area merges the new kinds
  // into it.
  if (tracking.window != handle || (tracking.flags & TME_NONCLIENT) != area) {
    tracking = MouseTracking{};
    tracking.window = handle;
    tracking.flags = area;
  }
  tracking.flags |= kinds;
  if (kinds & TME_HOVER) {
    tracking.hoverTime = request->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : request->dwHoverTime;
    // Restarts the countdown from the current pointer position, even if a hover was already
    // pending.
    StartHover(tracking, pointer.position);
  }
  return TRUE;
}
