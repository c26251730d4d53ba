// The message loop: GetMessageW, PeekMessageW, TranslateMessage and
// DispatchMessageW. Messages sent from other threads are handled first, then
// posted messages in order, then the quit message, then due timers.
#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/user/keyboard.h"
#include "platform/user/message.h"
#include "platform/user/modal_loop.h"
#include "platform/user/mouse_tracking.h"
#include "platform/user/queue.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

bool IsSelfOrDescendantLocked(HWND window, HWND ancestor) {
  while (window) {
    if (window == ancestor) return true;
    auto found = FindWindowLocked(window);
    if (!found) return false;
    window = found->parent;
  }
  return false;
}

bool MatchesLocked(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
  if (message.message == kSettleMessage && !message.hwnd) return false;
  if (window == reinterpret_cast<HWND>(-1)) {
    if (message.hwnd) return false;
  } else if (window && !IsSelfOrDescendantLocked(message.hwnd, window)) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

// Finds the next message for this thread; waits for one when `wait` is set.
bool NextMessage(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove, bool wait) {
  std::unique_lock lock(TableLock());
  auto queue = CurrentQueueLocked();
  for (;;) {
    while (HandleOneSent(lock, *queue)) {
    }
    // A due hover joins the posted messages before the markers are looked at.
    auto hoverDue = PostDueHoverLocked(*queue);
    auto& posted = queue->posted;
    while (!posted.empty() && posted.front().message == kSettleMessage && posted.front().hwnd == nullptr) {
      posted.pop_front();
      auto marker = queue->markers.front();
      queue->markers.pop_front();
      marker->reached = true;
      marker->queueEmpty = posted.empty();
      marker->changed.notify_all();
    }
    auto it = std::find_if(posted.begin(), posted.end(),
                           [&](const MSG& m) { return MatchesLocked(m, window, filterMin, filterMax); });
    if (it != posted.end()) {
      *out = *it;
      if (remove) {
        posted.erase(it);
        NoteKeyMessage(*out);
      }
      queue->lastMessageTime = out->time;
      return true;
    }
    if (queue->quit) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, MessageTime(), {}, 0};
      if (remove) queue->quit = false;
      return true;
    }
    if ((filterMin == 0 && filterMax == 0) || (filterMin <= WM_PAINT && WM_PAINT <= filterMax)) {
      HWND paintFilter = window == reinterpret_cast<HWND>(-1) ? nullptr : window;
      if (window != reinterpret_cast<HWND>(-1) && TakePaintMessageLocked(queue->threadId, paintFilter, out)) return true;
    }
    auto now = std::chrono::steady_clock::now();
    auto next = hoverDue;
    for (auto& timer : queue->timers) {
      MSG tick{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), MessageTime(), {}, 0};
      if (timer.due <= now && MatchesLocked(tick, window, filterMin, filterMax)) {
        if (remove) timer.due = now + clock::ToHost(timer.elapse);
        *out = tick;
        return true;
      }
      next = std::min(next, timer.due);
    }
    if (!wait) return false;
    queue->changed.wait_until(lock, next);
  }
}

}  // namespace

bool NextModalMessage(MSG& message) {
  BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
  return got > 0;
}

}  // namespace korla::user

using namespace korla::user;

BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (window && window != reinterpret_cast<HWND>(-1) && !WindowOrError(window)) return -1;
  NextMessage(message, window, filterMin, filterMax, true, true);
  return message->message != WM_QUIT;
}

BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return NextMessage(message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false);
}

BOOL WINAPI WaitMessage() {
  std::unique_lock lock(TableLock());
  auto queue = CurrentQueueLocked();
  if (queue->posted.empty() && queue->sent.empty() && !queue->quit) queue->changed.wait(lock);
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
  auto key = static_cast<WCHAR>(message->wParam);
  bool control = GetKeyState(VK_CONTROL) & 0x8000, shift = GetKeyState(VK_SHIFT) & 0x8000;
  WCHAR character = 0;
  // Ctrl with a letter makes the control characters 1 to 26 (Ctrl+C is 3),
  // with Enter a line feed and with Backspace DEL; Shift makes capitals.
  if (key >= 'A' && key <= 'Z')
    character = static_cast<WCHAR>(control ? key - 'A' + 1 : shift ? key : key - 'A' + 'a');
  else if (control)
    character = key == VK_RETURN ? u'\n' : key == VK_BACK ? 0x7F : key == VK_SPACE ? key : 0;
  else if ((key >= '0' && key <= '9') || key == VK_SPACE)
    character = key;
  else if (key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK || key == VK_TAB)
    character = key;
  UINT posted = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  if (key == VK_F1 && message->message == WM_KEYDOWN) posted = kKeyF1Message;
  else if (!character) return FALSE;
  std::lock_guard guard(TableLock());
  PostLocked(*CurrentQueueLocked(),
             MSG{message->hwnd, posted, character, message->lParam, MessageTime(), {}, 0});
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* message) {
  if (!message) return 0;
  if (message->message == WM_TIMER && message->lParam) {
    auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    procedure(message->hwnd, WM_TIMER, message->wParam, MessageTime());
    return 0;
  }
  if (!message->hwnd) return 0;
  return CallWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

DWORD WINAPI GetMessageTime() {
  std::lock_guard guard(TableLock());
  return CurrentQueueLocked()->lastMessageTime;
}
