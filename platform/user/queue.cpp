#include "platform/user/queue.h"

#include <algorithm>
#include <unordered_map>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"
#include "platform/user/picture.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
  return *queues;
}

// A thread that ends takes its windows with it, destroyed as DestroyWindow
// destroys them (their procedures hear WM_DESTROY and WM_NCDESTROY), and then
// its queue: senders waiting on it are released with a failure, as on Windows.
void DestroyWindowsOfThread(DWORD threadId) {
  std::vector<HWND> topLevel;
  {
    std::lock_guard guard(TableLock());
    for (auto& window : WindowsOfThreadLocked(threadId))
      if (!window->parent) topLevel.push_back(window->handle);
  }
  for (HWND window : topLevel) DestroyWindow(window);
}

// Under TableLock(): posts a marker to the thread's queue; nullptr when the
// thread has no queue.
std::shared_ptr<SettleMarker> PostSettleMarkerLocked(DWORD threadId) {
  auto queue = QueueOfLocked(threadId, false);
  if (!queue) return nullptr;
  auto marker = std::make_shared<SettleMarker>();
  queue->markers.push_back(marker);
  PostLocked(*queue, MSG{nullptr, kSettleMessage, 0, 0, MessageTime(), {}, 0});
  return marker;
}

}  // namespace

void ForgetThread(DWORD threadId) {
  if (threadId == GetCurrentThreadId()) DestroyWindowsOfThread(threadId);
  std::lock_guard guard(TableLock());
  auto it = Queues().find(threadId);
  if (it != Queues().end()) {
    for (auto& sent : it->second->sent) {
      sent->done = sent->failed = true;
      if (sent->sender) sent->sender->changed.notify_all();
    }
    for (auto& marker : it->second->markers) {
      marker->reached = true;
      marker->changed.notify_all();
    }
    Queues().erase(it);
  }
  for (auto& window : WindowsOfThreadLocked(threadId)) RemoveWindowLocked(window->handle);
}

std::shared_ptr<ThreadQueue> QueueOfLocked(DWORD threadId, bool create) {
  auto& queues = Queues();
  auto it = queues.find(threadId);
  if (it != queues.end()) return it->second;
  if (!create) return nullptr;
  static bool hooked = false;
  if (!hooked) {
    threads::AddThreadExitHook(ForgetThread);
    hooked = true;
  }
  auto queue = std::make_shared<ThreadQueue>(threadId);
  queues[threadId] = queue;
  return queue;
}

std::shared_ptr<ThreadQueue> CurrentQueueLocked() { return QueueOfLocked(GetCurrentThreadId(), true); }

bool HandleOneSent(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
  if (queue.sent.empty()) return false;
  auto sent = queue.sent.front();
  queue.sent.pop_front();
  ++queue.handlingSent;
  lock.unlock();
  LRESULT result = CallWindow(sent->window, sent->message, sent->wParam, sent->lParam);
  lock.lock();
  --queue.handlingSent;
  sent->result = result;
  sent->done = true;
  if (sent->sender) sent->sender->changed.notify_all();
  return true;
}

LRESULT CallWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPictureMessage) return RenderPicture(window, *reinterpret_cast<automation::Picture*>(lParam));
  WNDPROC procedure = nullptr;
  {
    std::lock_guard guard(TableLock());
    if (auto found = FindWindowLocked(window)) procedure = found->procedure;
  }
  if (!procedure) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return procedure(window, message, wParam, lParam);
}

void PostLocked(ThreadQueue& queue, const MSG& message) {
  queue.posted.push_back(message);
  queue.changed.notify_all();
}

bool SettleThread(DWORD threadId, HWND window, DWORD timeout) {
  if (!threadId) return false;
  if (threadId == GetCurrentThreadId()) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return true;
  }
  std::unique_lock lock(TableLock());
  auto deadline = clock::Deadline(clock::AtLeastHostMs(timeout));
  // Done when the thread has come to a marker with nothing posted after it,
  // or when the window is gone (the action ended the dialog and the thread
  // went on with other work).
  for (;;) {
    auto marker = PostSettleMarkerLocked(threadId);
    if (!marker) return false;
    if (!marker->changed.wait_until(lock, deadline, [&] { return marker->reached || !FindWindowLocked(window); }))
      return false;
    if (!marker->reached || marker->queueEmpty) return true;
  }
}

DWORD MessageTime() { return static_cast<DWORD>(clock::NowMs()); }

}  // namespace korla::user
