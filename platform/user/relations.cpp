// Parent, owner, children and siblings.
#include <algorithm>

#include "platform/kernel/process.h"
#include "platform/user/message.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

using namespace korla::user;

HWND WINAPI GetDesktopWindow() { return nullptr; }

HWND WINAPI GetParent(HWND window) {
  auto found = WindowOrError(window);
  if (!found) return nullptr;
  if (found->style & WS_CHILD) return found->parent;
  return (found->style & WS_POPUP) ? found->owner : nullptr;
}

HWND WINAPI SetParent(HWND child, HWND newParent) {
  std::unique_lock lock(TableLock());
  auto window = FindWindowLocked(child);
  if (!window || (newParent && !FindWindowLocked(newParent))) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old = window->parent;
  auto& siblings = SiblingsLocked(*window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  window->parent = newParent;
  auto& now = SiblingsLocked(*window);
  now.insert(now.begin(), child);
  return old;
}

HWND WINAPI GetAncestor(HWND window, UINT flags) {
  std::unique_lock lock(TableLock());
  auto found = FindWindowLockedOrError(window);
  if (!found) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return found->parent;
    case GA_ROOT:
    case GA_ROOTOWNER:
      for (;;) {
        HWND next = found->parent ? found->parent : flags == GA_ROOTOWNER ? found->owner : nullptr;
        auto up = next ? FindWindowLocked(next) : nullptr;
        if (!up) return found->handle;
        found = up;
      }
    default:
      return nullptr;
  }
}

HWND WINAPI GetWindow(HWND window, UINT command) {
  std::unique_lock lock(TableLock());
  auto found = FindWindowLockedOrError(window);
  if (!found) return nullptr;
  if (command == GW_OWNER) return found->owner;
  if (command == GW_CHILD) return found->children.empty() ? nullptr : found->children.front();
  const auto& siblings = SiblingsLocked(*found);
  auto it = std::find(siblings.begin(), siblings.end(), window);
  switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it != siblings.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

HWND WINAPI GetTopWindow(HWND window) {
  if (window) return GetWindow(window, GW_CHILD);
  std::lock_guard guard(TableLock());
  const auto& top = TopLevelWindowsLocked();
  return top.empty() ? nullptr : top.front();
}

BOOL WINAPI IsChild(HWND parent, HWND window) {
  std::lock_guard guard(TableLock());
  auto found = FindWindowLocked(window);
  while (found && (found->style & WS_CHILD) && found->parent) {
    if (found->parent == parent) return TRUE;
    found = FindWindowLocked(found->parent);
  }
  return FALSE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  if (remote::OwnerOf(window)) {
    auto info = remote::Info(window);
    if (!info) return 0;
    if (processId) *processId = info->processId;
    return info->threadId;
  }
  auto found = WindowOrError(window);
  if (!found) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return found->threadId;
}

int WINAPI GetDlgCtrlID(HWND window) {
  auto found = WindowOrError(window);
  return found && (found->style & WS_CHILD) ? static_cast<int>(found->id) : 0;
}
