// The message queue of a thread: posted messages, messages sent from other
// threads waiting for the thread's turn, timers and the quit flag.
//
// Queues share the window table's lock; each has its own condition, signalled
// when something arrives for the thread or a message it sent is answered.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

class ThreadQueue;

struct SentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  bool failed = false;  // the receiver went away before answering
  std::shared_ptr<ThreadQueue> sender;  // nullptr when nobody waits for the answer
  std::shared_ptr<const void> keepAlive;  // what wParam/lParam point into, held until the receiver is done
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC procedure = nullptr;
  std::chrono::steady_clock::time_point due;
};

// What TrackMouseEvent asked for on a thread: notice when the pointer leaves
// the window, or rests in its hover rectangle until the hover time is up.
struct MouseTracking {
  HWND window = nullptr;
  DWORD flags = 0;  // TME_HOVER, TME_LEAVE, TME_NONCLIENT
  DWORD hoverTime = 0;
  RECT hoverRect{};  // on the screen
  std::chrono::steady_clock::time_point hoverDue;
};

// The automation's marker in a posted queue: when the thread's loop comes to
// it, everything posted before it has been taken and dispatched. The loop
// consumes it; the application never sees it.
inline constexpr UINT kSettleMessage = 0x03F0;
struct SettleMarker {
  bool reached = false;
  bool queueEmpty = false;  // nothing was posted after the marker when it was reached
  std::condition_variable changed;
};
class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD threadId) : threadId(threadId) {}
  const DWORD threadId;
  std::condition_variable changed;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  int handlingSent = 0;  // depth of sent messages being handled
  DWORD lastMessageTime = 0;
  std::deque<std::shared_ptr<SettleMarker>> markers;  // in the order of their messages
  MouseTracking mouseTracking;
};

// Under TableLock(): the queue of a thread, made on first use when create is set.
std::shared_ptr<ThreadQueue> QueueOfLocked(DWORD threadId, bool create);
std::shared_ptr<ThreadQueue> CurrentQueueLocked();

// Under TableLock() held by `lock`: handles one message sent to this thread
// from another, unlocking while the window procedure runs. False when none waits.
bool HandleOneSent(std::unique_lock<std::mutex>& lock, ThreadQueue& queue);

// Drops the queue and windows of a thread that ends.
void ForgetThread(DWORD threadId);

// Calls a window's procedure on this thread; 0 when the window is gone.
LRESULT CallWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends and waits up to `timeout` machine milliseconds (INFINITE: no limit).
// False, with the last error set, when the window is gone or time ran out.
// `keepAlive` holds what the parameters point into for as long as the
// receiver may still use them, past a time-out too.
bool SendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout, LRESULT* result,
                 std::shared_ptr<const void> keepAlive = nullptr);

// Under TableLock(): adds a posted message and wakes the thread.
void PostLocked(ThreadQueue& queue, const MSG& message);

// Waits until thread `threadId` of this process has handled what was posted
// to it (and what that posted in turn), or until `window`, the window acted
// on, is gone; false when the time runs out or the thread has no queue. The
// caller names the thread, looked up before acting, because the action may
// destroy the window. For this thread, runs what waits in its queue. The
// time-out lasts at least as long on the host's clock as on the machine's.
bool SettleThread(DWORD threadId, HWND window, DWORD timeout);

// Under TableLock(): WM_PAINT for a window of the thread that waits for
// painting (and matches the window filter), if any.
bool TakePaintMessageLocked(DWORD threadId, HWND filter, MSG* out);

// Posts to every top-level window of this process.
bool PostLocalBroadcast(UINT message, WPARAM wParam, LPARAM lParam);

// Machine milliseconds for MSG::time.
DWORD MessageTime();

}  // namespace korla::user
