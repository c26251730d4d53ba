// PostMessageW, PostThreadMessageW and PostQuitMessage: messages that wait in
// the receiving thread's queue for its message loop.
#include "platform/user/message.h"
#include "platform/user/queue.h"
#include "platform/user/window_table.h"

using namespace korla::user;

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  std::unique_lock lock(TableLock());
  MSG posted{window, message, wParam, lParam, MessageTime(), {}, 0};
  if (window == HWND_BROADCAST) {
    for (HWND handle : TopLevelWindowsLocked()) {
      auto target = FindWindowLocked(handle);
      if (!target || target->messageOnly) continue;
      posted.hwnd = handle;
      PostLocked(*QueueOfLocked(target->threadId, true), posted);
    }
    return TRUE;
  }
  auto target = FindWindowLocked(window);
  if (!target) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PostLocked(*QueueOfLocked(target->threadId, true), posted);
  return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  std::unique_lock lock(TableLock());
  // A thread has a queue once it has called the window system.
  auto queue = QueueOfLocked(threadId, threadId == GetCurrentThreadId());
  if (!queue) {
    lock.unlock();
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  PostLocked(*queue, MSG{nullptr, message, wParam, lParam, MessageTime(), {}, 0});
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  std::lock_guard guard(TableLock());
  auto queue = CurrentQueueLocked();
  queue->quit = true;
  queue->quitCode = exitCode;
  queue->changed.notify_all();
}
