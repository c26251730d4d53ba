// SendMessageW and its variants. A message to a window of this thread calls
// its procedure at once; one to a window of another thread waits in that
// thread's queue until the thread takes it, while the sender goes on handling
// messages sent to it (so two threads may send to each other).
#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/user/message.h"
#include "platform/user/queue.h"
#include "platform/user/remote.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

std::vector<HWND> BroadcastTargets() {
  std::unique_lock lock(TableLock());
  std::vector<HWND> targets;
  for (HWND handle : TopLevelWindowsLocked())
    if (auto window = FindWindowLocked(handle); window && !window->messageOnly) targets.push_back(handle);
  lock.unlock();
  for (const auto& window : remote::TopLevelWindows()) targets.push_back(window.handle);
  return targets;
}

}  // namespace

bool SendAndWait(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout, LRESULT* result,
                 std::shared_ptr<const void> keepAlive) {
  std::unique_lock lock(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) {
    lock.unlock();
    return remote::Send(handle, message, wParam, lParam, timeout, result);
  }
  if (window->threadId == GetCurrentThreadId()) {
    lock.unlock();
    *result = CallWindow(handle, message, wParam, lParam);
    return true;
  }
  auto target = QueueOfLocked(window->threadId, true);
  auto own = CurrentQueueLocked();
  auto sent = std::make_shared<SentMessage>(SentMessage{handle, message, wParam, lParam, 0, false, false, own, std::move(keepAlive)});
  target->sent.push_back(sent);
  target->changed.notify_all();
  auto deadline = clock::Deadline(timeout);
  while (!sent->done) {
    if (HandleOneSent(lock, *own)) continue;
    if (own->changed.wait_until(lock, deadline) == std::cv_status::timeout && !sent->done) {
      // Taken back unless the receiver is already working on it.
      auto& pending = target->sent;
      pending.erase(std::remove(pending.begin(), pending.end(), sent), pending.end());
      sent->sender = nullptr;
      lock.unlock();
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  if (sent->failed) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *result = sent->result;
  return true;
}

}  // namespace korla::user

using namespace korla::user;

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (HWND target : BroadcastTargets()) SendMessageW(target, message, wParam, lParam);
    return 0;
  }
  LRESULT result = 0;
  return SendAndWait(window, message, wParam, lParam, INFINITE, &result) ? result : 0;
}

LRESULT WINAPI SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                                   PDWORD_PTR result) {
  if (window == HWND_BROADCAST) {
    for (HWND target : BroadcastTargets()) SendMessageTimeoutW(target, message, wParam, lParam, flags, timeout, nullptr);
    return TRUE;
  }
  LRESULT answer = 0;
  if (!SendAndWait(window, message, wParam, lParam, timeout, &answer)) return 0;
  if (result) *result = static_cast<DWORD_PTR>(answer);
  return TRUE;
}

BOOL WINAPI SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (HWND target : BroadcastTargets()) SendNotifyMessageW(target, message, wParam, lParam);
    return TRUE;
  }
  std::unique_lock lock(TableLock());
  auto found = FindWindowLockedOrError(window);
  if (!found) return FALSE;
  if (found->threadId == GetCurrentThreadId()) {
    lock.unlock();
    CallWindow(window, message, wParam, lParam);
    return TRUE;
  }
  auto target = QueueOfLocked(found->threadId, true);
  target->sent.push_back(std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam, 0, false, false, nullptr, nullptr}));
  target->changed.notify_all();
  return TRUE;
}

BOOL WINAPI InSendMessage() {
  std::lock_guard guard(TableLock());
  auto queue = QueueOfLocked(GetCurrentThreadId(), false);
  return queue && queue->handlingSent > 0;
}
