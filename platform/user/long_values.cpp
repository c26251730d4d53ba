// GetWindowLongPtrW and SetWindowLongPtrW: the window's procedure, id, styles,
// user data and the extra bytes its class asks for.
#include <cstring>

#include "platform/user/message.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

bool ExtraFits(const Window& window, int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) + size <= window.extra.size();
}

// Under TableLock(): the value at `index`, or false for an unknown index.
bool ReadLocked(const Window& window, int index, std::size_t size, LONG_PTR* value) {
  switch (index) {
    case GWLP_WNDPROC: *value = reinterpret_cast<LONG_PTR>(window.procedure); return true;
    case GWLP_HINSTANCE: *value = reinterpret_cast<LONG_PTR>(window.instance); return true;
    case GWLP_HWNDPARENT: *value = reinterpret_cast<LONG_PTR>(window.parent ? window.parent : window.owner); return true;
    case GWLP_ID: *value = window.id; return true;
    case GWL_STYLE: *value = static_cast<LONG>(window.style); return true;
    case GWL_EXSTYLE: *value = static_cast<LONG>(window.exStyle); return true;
    case GWLP_USERDATA: *value = window.userData; return true;
  }
  if (!ExtraFits(window, index, size)) return false;
  if (size == sizeof(LONG)) {
    LONG small = 0;
    std::memcpy(&small, window.extra.data() + index, sizeof small);
    *value = small;
  } else {
    std::memcpy(value, window.extra.data() + index, sizeof *value);
  }
  return true;
}

LONG_PTR Get(HWND handle, int index, std::size_t size) {
  if (remote::OwnerOf(handle)) {
    // Another program's window shows its styles and id.
    auto info = remote::Info(handle);
    if (!info) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(info->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(info->exStyle);
    if (index == GWLP_ID) return info->id;
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::unique_lock lock(TableLock());
  auto window = FindWindowLocked(handle);
  LONG_PTR value = 0;
  DWORD error = !window ? ERROR_INVALID_WINDOW_HANDLE : ReadLocked(*window, index, size, &value) ? 0 : ERROR_INVALID_INDEX;
  lock.unlock();
  if (error) SetLastError(error);
  return value;
}

LONG_PTR Set(HWND handle, int index, LONG_PTR value, std::size_t size) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    auto old = static_cast<DWORD>(Get(handle, index, size));
    if (!IsWindow(handle)) return 0;
    STYLESTRUCT change{old, static_cast<DWORD>(value)};
    SendMessageW(handle, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    {
      std::lock_guard guard(TableLock());
      auto window = FindWindowLocked(handle);
      if (!window) return 0;
      (index == GWL_STYLE ? window->style : window->exStyle) = change.styleNew;
    }
    SendMessageW(handle, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return static_cast<LONG>(old);
  }
  std::unique_lock lock(TableLock());
  auto window = FindWindowLocked(handle);
  LONG_PTR old = 0;
  DWORD error = !window ? ERROR_INVALID_WINDOW_HANDLE : ReadLocked(*window, index, size, &old) ? 0 : ERROR_INVALID_INDEX;
  if (error) {
    lock.unlock();
    SetLastError(error);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: window->procedure = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT: window->owner = reinterpret_cast<HWND>(value); break;
    case GWLP_ID: window->id = value; break;
    case GWLP_USERDATA: window->userData = value; break;
    default:
      if (size == sizeof(LONG)) {
        auto small = static_cast<LONG>(value);
        std::memcpy(window->extra.data() + index, &small, sizeof small);
      } else {
        std::memcpy(window->extra.data() + index, &value, sizeof value);
      }
  }
  return old;
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) { return Get(window, index, sizeof(LONG_PTR)); }
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  return Set(window, index, value, sizeof(LONG_PTR));
}
LONG WINAPI GetWindowLongW(HWND window, int index) { return static_cast<LONG>(Get(window, index, sizeof(LONG))); }
LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
  return static_cast<LONG>(Set(window, index, value, sizeof(LONG)));
}
