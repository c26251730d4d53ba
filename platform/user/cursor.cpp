// The system's cursors are shared: LoadCursorW gives the same handle for an
// id every time and in every process, and DestroyCursor leaves them alone.
// Their handles are odd numbers, which no window or GDI object ever has.
#include "platform/user/cursor.h"

#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/process.h"
#include "platform/resources/resources.h"
#include "platform/user/mouse.h"
#include "platform/user/pointer.h"

namespace korla::user {
namespace {

constexpr WORD kSystemCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                     32644, 32645, 32646, 32648, 32649, 32650, 32651};
constexpr ULONG_PTR kFirstCursorHandle = 0x10003;

HCURSOR HandleOf(std::size_t index) { return reinterpret_cast<HCURSOR>(kFirstCursorHandle + 2 * index); }

bool IsSystemCursor(HCURSOR cursor) {
  auto value = reinterpret_cast<ULONG_PTR>(cursor);
  return value >= kFirstCursorHandle && (value - kFirstCursorHandle) % 2 == 0 &&
         (value - kFirstCursorHandle) / 2 < std::size(kSystemCursorIds);
}

// Cursor resources of modules are not read: a module's cursor is never found.
const LPCWSTR kGroupCursorType = MAKEINTRESOURCEW(12);

std::mutex& CursorsLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::unordered_map<DWORD, ThreadCursor>& Cursors() {
  static auto* cursors = new std::unordered_map<DWORD, ThreadCursor>;
  return *cursors;
}

// A thread's state goes when the thread ends, as thread ids come again.
struct ForgetOnExit {
  DWORD threadId = 0;
  ~ForgetOnExit() {
    if (!threadId) return;
    std::lock_guard guard(CursorsLock());
    Cursors().erase(threadId);
  }
};
thread_local ForgetOnExit t_forget;

// Changes the calling thread's cursor state and, when the pointer is over one
// of its windows, what the pointer shows.
ThreadCursor ChangeThreadCursor(const std::function<void(ThreadCursor&)>& change) {
  ThreadCursor before, after;
  DWORD threadId = GetCurrentThreadId();
  t_forget.threadId = threadId;
  {
    std::lock_guard guard(CursorsLock());
    auto& state = Cursors()[threadId];
    before = state;
    change(state);
    after = state;
  }
  auto process = GetCurrentProcessId();
  ChangePointer([&](PointerState& pointer) {
    if (pointer.mouseProcess == process && pointer.mouseThread == threadId) ShowThreadCursor(pointer, after);
  });
  return before;
}

}  // namespace

ThreadCursor CursorOfThread(DWORD threadId) {
  std::lock_guard guard(CursorsLock());
  auto it = Cursors().find(threadId);
  return it == Cursors().end() ? ThreadCursor{} : it->second;
}

void ShowThreadCursor(PointerState& pointer, const ThreadCursor& cursor) {
  if (cursor.chosen) pointer.cursor = cursor.cursor;
  pointer.cursorHidden = cursor.showCount < 0;
}

}  // namespace korla::user

using namespace korla::user;

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance) {
    if (FindResourceW(instance, name, kGroupCursorType)) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (IS_INTRESOURCE(name))
    for (std::size_t i = 0; i < std::size(kSystemCursorIds); ++i)
      if (kSystemCursorIds[i] == reinterpret_cast<ULONG_PTR>(name)) return HandleOf(i);
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  if (cursor && !IsSystemCursor(cursor)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  return ChangeThreadCursor([&](ThreadCursor& state) {
           state.chosen = true;
           state.cursor = cursor;
         }).cursor;
}

HCURSOR WINAPI GetCursor() { return CursorOfThread(GetCurrentThreadId()).cursor; }

int WINAPI ShowCursor(BOOL show) {
  int step = show ? 1 : -1;
  return ChangeThreadCursor([&](ThreadCursor& state) { state.showCount += step; }).showCount + step;
}

BOOL WINAPI DestroyCursor(HCURSOR cursor) {
  if (IsSystemCursor(cursor)) return TRUE;
  SetLastError(ERROR_INVALID_CURSOR_HANDLE);
  return FALSE;
}
