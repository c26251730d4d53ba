// Window properties: named handles kept with a window. A name given as an
// atom is kept as "#<number>".
#include <string>

#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

std::u16string PropertyKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return u"#" + text::Utf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
  return text::ToUpper(text::View(name));
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::unique_lock lock(TableLock());
  auto found = FindWindowLockedOrError(window);
  if (!found) return FALSE;
  found->properties[PropertyKey(name)] = data;
  return TRUE;
}

HANDLE WINAPI GetPropW(HWND window, LPCWSTR name) {
  if (!name) return nullptr;
  if (remote::OwnerOf(window)) return remote::GetProperty(window, name);
  std::lock_guard guard(TableLock());
  auto found = FindWindowLocked(window);
  if (!found) return nullptr;
  auto it = found->properties.find(PropertyKey(name));
  return it == found->properties.end() ? nullptr : it->second;
}

HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name) {
  if (!name) return nullptr;
  std::lock_guard guard(TableLock());
  auto found = FindWindowLocked(window);
  if (!found) return nullptr;
  auto it = found->properties.find(PropertyKey(name));
  if (it == found->properties.end()) return nullptr;
  HANDLE data = it->second;
  found->properties.erase(it);
  return data;
}
