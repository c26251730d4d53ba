// CreateWindowExW and DestroyWindow, with the messages Windows sends on the
// way: WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY and
// WM_SHOWWINDOW when made, WM_DESTROY (parent first) and WM_NCDESTROY
// (children first) when destroyed.
#include <algorithm>

#include "platform/user/channel.h"
#include "platform/user/classes.h"
#include "platform/user/focus.h"
#include "platform/user/message.h"
#include "platform/user/mouse_input.h"
#include "platform/user/queue.h"
#include "platform/user/remote.h"
#include "platform/user/system_menu.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::vector<HWND> ChildrenOf(HWND handle) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  return window ? window->children : std::vector<HWND>{};
}

std::vector<HWND> OwnedBy(HWND owner) {
  std::lock_guard guard(TableLock());
  std::vector<HWND> owned;
  for (HWND handle : TopLevelWindowsLocked())
    if (auto window = FindWindowLocked(handle); window && window->owner == owner) owned.push_back(handle);
  return owned;
}

void SendDestroy(HWND handle) {
  SendMessageW(handle, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(handle)) SendDestroy(child);
}

void SendNcDestroyAndRemove(HWND handle) {
  for (HWND child : ChildrenOf(handle)) SendNcDestroyAndRemove(child);
  SendMessageW(handle, WM_NCDESTROY, 0, 0);
  ForgetCapture(handle);
  DestroySystemMenu(handle);
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return;
  --window->windowClass->windows;
  ForgetFocusLocked(handle, window->threadId);
  if (auto queue = QueueOfLocked(window->threadId, false)) {
    // The automation may be waiting for this window's thread to settle.
    for (auto& marker : queue->markers) marker->changed.notify_all();
    auto& timers = queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == handle; }),
                 timers.end());
  }
  RemoveWindowLocked(handle);
}

void NotifyParent(const Window& window, UINT event) {
  if (!(window.style & WS_CHILD) || (window.exStyle & WS_EX_NOPARENTNOTIFY) || !window.parent) return;
  SendMessageW(window.parent, WM_PARENTNOTIFY, MAKELONG(event, window.id), reinterpret_cast<LPARAM>(window.handle));
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto windowClass = FindClass(instance, className);
  if (!windowClass) return nullptr;
  OpenChannel();  // other programs of the machine reach our windows through it
  auto window = std::make_shared<Window>();
  if (parent == HWND_MESSAGE) {
    window->messageOnly = true;
    parent = nullptr;
  }
  if ((style & WS_CHILD) && !parent && !window->messageOnly) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  {
    std::lock_guard guard(TableLock());
    if (parent && !FindWindowLocked(parent)) parent = reinterpret_cast<HWND>(-1);
  }
  if (parent == reinterpret_cast<HWND>(-1)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = (style & WS_CHILD) ? 0 : kDefaultWidth;
    height = (style & WS_CHILD) ? 0 : kDefaultHeight;
  }
  window->handle = NewWindowHandle();
  window->threadId = GetCurrentThreadId();
  window->windowClass = windowClass;
  window->procedure = windowClass->procedure;
  window->instance = instance;
  window->style = style & ~WS_VISIBLE;
  window->exStyle = exStyle;
  window->rect = WindowRectOf(x, y, width, height);
  window->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
  if (style & WS_CHILD) {
    // Children take the right-to-left layout of their parent unless it says not to.
    DWORD parentExStyle = static_cast<DWORD>(GetWindowLongW(parent, GWL_EXSTYLE));
    if ((parentExStyle & (WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT)) == WS_EX_LAYOUTRTL) window->exStyle |= WS_EX_LAYOUTRTL;
    window->parent = parent;
    window->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parent) {
    window->owner = GetAncestor(parent, GA_ROOT);
  }
  HWND handle = window->handle;
  {
    std::lock_guard guard(TableLock());
    CurrentQueueLocked();
    ++windowClass->windows;
    AddWindowLocked(window);
  }
  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName, className, exStyle};
  if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!IsWindow(handle)) return nullptr;
  RECT client{};
  GetClientRect(handle, &client);
  SendMessageW(handle, WM_SIZE, 0, MAKELONG(client.right, client.bottom));
  SendMessageW(handle, WM_MOVE, 0, MAKELONG(x, y));
  NotifyParent(*window, WM_CREATE);
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  auto window = WindowOrError(handle);
  if (!window) return FALSE;
  {
    std::unique_lock lock(TableLock());
    if (window->threadId != GetCurrentThreadId()) {
      lock.unlock();
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (window->destroying) return TRUE;
    window->destroying = true;
    window->style &= ~WS_VISIBLE;
  }
  for (HWND owned : OwnedBy(handle)) DestroyWindow(owned);
  NotifyParent(*window, WM_DESTROY);
  SendDestroy(handle);
  SendNcDestroyAndRemove(handle);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) {
  {
    std::lock_guard guard(TableLock());
    if (FindWindowLocked(handle)) return TRUE;
  }
  bool exists = remote::OwnerOf(handle) && remote::Info(handle);
  SetLastError(exists ? GetLastError() : ERROR_INVALID_WINDOW_HANDLE);
  return exists;
}

LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}
