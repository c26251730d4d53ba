#include "platform/user/focus.h"

#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/kernel/machine.h"

#include "platform/user/message.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

struct InputState {
  HWND focus = nullptr;
  HWND active = nullptr;
};

std::unordered_map<DWORD, InputState>& States() {
  static auto* states = new std::unordered_map<DWORD, InputState>;
  return *states;
}

// The foreground window is one for the whole machine, kept in its runtime folder.
std::filesystem::path ForegroundFile() { return machine::RuntimeDir() / "user" / "foreground"; }

void StoreForeground(HWND window) {
  std::error_code ignored;
  std::filesystem::create_directories(ForegroundFile().parent_path(), ignored);
  std::ofstream(ForegroundFile(), std::ios::trunc) << reinterpret_cast<std::uintptr_t>(window);
}

HWND ReadForeground() {
  std::uintptr_t value = 0;
  std::ifstream(ForegroundFile()) >> value;
  return reinterpret_cast<HWND>(value);
}

// Makes `window` (a top-level window or nullptr) the active window of a
// thread. Messages to a window of another thread are queued, not waited for.
HWND Activate(DWORD threadId, HWND window) {
  HWND old;
  {
    std::lock_guard guard(TableLock());
    auto& state = States()[threadId];
    old = state.active;
    if (old == window) return old;
    state.active = window;
    if (window) StoreForeground(window);
  }
  bool own = threadId == GetCurrentThreadId();
  using Sender = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
  Sender notify = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return SendNotifyMessageW(w, m, wp, lp); };
  Sender send = own ? Sender{SendMessageW} : notify;
  if (old && IsWindow(old)) {
    send(old, WM_NCACTIVATE, FALSE, 0);
    send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  }
  if (window) {
    send(window, WM_NCACTIVATE, TRUE, 0);
    send(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  } else if (own) {
    SetFocus(nullptr);
  }
  return old;
}

}  // namespace

void ForgetFocusLocked(HWND window, DWORD threadId) {
  auto& state = States()[threadId];
  if (state.focus == window) state.focus = nullptr;
  if (state.active == window) state.active = nullptr;
  if (ReadForeground() == window) StoreForeground(nullptr);
}

HWND FocusOfThread(DWORD threadId) {
  std::lock_guard guard(TableLock());
  return States()[threadId].focus;
}

}  // namespace korla::user

using namespace korla::user;

HWND WINAPI SetFocus(HWND window) {
  DWORD threadId = GetCurrentThreadId();
  if (window) {
    threadId = ThreadOf(window);
    if (!threadId) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    HWND root = GetAncestor(window, GA_ROOT);
    if (GetActiveWindow() != root && threadId == GetCurrentThreadId()) SetActiveWindow(root);
  }
  HWND old;
  {
    std::lock_guard guard(TableLock());
    auto& state = States()[threadId];
    old = state.focus;
    if (old == window) return old;
    state.focus = window;
  }
  if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window && GetFocus() == window) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WINAPI GetFocus() {
  std::lock_guard guard(TableLock());
  return States()[GetCurrentThreadId()].focus;
}

HWND WINAPI SetActiveWindow(HWND window) {
  if (window && !WindowOrError(window)) return nullptr;
  return Activate(GetCurrentThreadId(), window ? GetAncestor(window, GA_ROOT) : nullptr);
}

HWND WINAPI GetActiveWindow() {
  std::lock_guard guard(TableLock());
  return States()[GetCurrentThreadId()].active;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
  if (remote::OwnerOf(window)) return remote::SetForeground(window);
  if (!WindowOrError(window)) return FALSE;
  window = GetAncestor(window, GA_ROOT);
  Activate(ThreadOf(window), window);
  std::lock_guard guard(TableLock());
  StoreForeground(window);
  return TRUE;
}

HWND WINAPI GetForegroundWindow() {
  HWND window;
  {
    std::lock_guard guard(TableLock());
    window = ReadForeground();
  }
  return window && IsWindow(window) ? window : nullptr;
}
