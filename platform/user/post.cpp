// PostMessageW, PostThreadMessageW and PostQuitMessage: messages that wait in
// the receiving thread's queue for its message loop.
#include "platform/user/message.h"
#include "platform/user/channel.h"
#include "platform/user/queue.h"
#include "platform/user/remote.h"
#include "platform/user/window_table.h"

namespace korla::user {

bool PostLocalBroadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard guard(TableLock());
  MSG posted{nullptr, message, wParam, lParam, MessageTime(), {}, 0};
  for (HWND handle : TopLevelWindowsLocked()) {
    auto target = FindWindowLocked(handle);
    if (!target || target->messageOnly) continue;
    posted.hwnd = handle;
    PostLocked(*QueueOfLocked(target->threadId, true), posted);
  }
  return true;
}

}  // namespace korla::user

using namespace korla::user;

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  if (window == HWND_BROADCAST) {
    PostLocalBroadcast(message, wParam, lParam);
    for (DWORD pid : ProcessesWithChannels()) remote::Post(pid, HWND_BROADCAST, message, wParam, lParam);
    return TRUE;
  }
  std::unique_lock lock(TableLock());
  MSG posted{window, message, wParam, lParam, MessageTime(), {}, 0};
  auto target = FindWindowLocked(window);
  if (!target) {
    lock.unlock();
    if (DWORD pid = remote::OwnerOf(window)) return remote::Post(pid, window, message, wParam, lParam);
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
