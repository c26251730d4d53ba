// GetLastActivePopup for windows of this and of other processes. A window
// that takes input is its own last active pop-up; a window disabled by a
// modal dialog or message box answers the visible, enabled top-level window
// of its thread that blocks it.
#include "platform/user/remote.h"
#include "platform/user/window.h"

using namespace korla::user;

namespace {

struct BlockingSearch {
  HWND window;
  HWND found = nullptr;
};

BOOL CALLBACK FindBlocking(HWND candidate, LPARAM param) {
  auto* search = reinterpret_cast<BlockingSearch*>(param);
  if (candidate == search->window || !IsWindowVisible(candidate) || !IsWindowEnabled(candidate)) return TRUE;
  search->found = candidate;
  return FALSE;
}

}  // namespace

HWND WINAPI GetLastActivePopup(HWND window) {
  if (remote::OwnerOf(window)) {
    const auto info = remote::Info(window);
    if (!info) return nullptr;
    if (info->enabled) return window;
    for (const auto& other : remote::TopLevelWindows())
      if (other.threadId == info->threadId && other.handle != window && other.visible && other.enabled) return other.handle;
    return window;
  }
  if (!IsWindow(window)) return nullptr;
  if (IsWindowEnabled(window)) return window;
  BlockingSearch search{window};
  EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), FindBlocking, reinterpret_cast<LPARAM>(&search));
  return search.found ? search.found : window;
}
