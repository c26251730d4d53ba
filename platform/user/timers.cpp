// Timers on the machine's clock. A timer is a property of the thread's queue:
// WM_TIMER is made when the queue is asked for a message and the timer is due.
#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/user/message.h"
#include "platform/user/queue.h"
#include "platform/user/window_table.h"

using namespace korla::user;

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  std::unique_lock lock(TableLock());
  DWORD threadId = GetCurrentThreadId();
  if (window) {
    auto found = FindWindowLocked(window);
    if (!found || found->threadId != threadId) {
      lock.unlock();
      SetLastError(found ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  auto queue = CurrentQueueLocked();
  auto& timers = queue->timers;
  if (!window) {
    // Thread timers get a fresh id each time.
    static UINT_PTR nextId = 0x7FFF;
    id = ++nextId;
  }
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  auto due = std::chrono::steady_clock::now() + korla::clock::ToHost(elapse);
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it != timers.end())
    *it = Timer{window, id, elapse, procedure, due};
  else
    timers.push_back(Timer{window, id, elapse, procedure, due});
  queue->changed.notify_all();
  return window && id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  std::unique_lock lock(TableLock());
  auto queue = CurrentQueueLocked();
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) {
    lock.unlock();
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}
