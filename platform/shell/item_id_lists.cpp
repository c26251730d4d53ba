#include "platform/shell/item_id_lists.h"

#include <cstring>
#include <string_view>

#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/shell/known_folders.h"

namespace {

constexpr std::size_t kHeader = sizeof(USHORT);

}  // namespace

WINAPI_EXPORT HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  WCHAR path[MAX_PATH];
  const HRESULT hr = SHGetFolderPathW(owner, folder & ~CSIDL_FLAG_MASK, nullptr, SHGFP_TYPE_CURRENT, path);
  if (FAILED(hr)) return hr;
  const std::size_t pathBytes = (korla::text::Length(path) + 1) * sizeof(WCHAR);
  const std::size_t itemBytes = kHeader + pathBytes;
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemBytes + kHeader));
  if (!bytes) return E_OUTOFMEMORY;
  const auto cb = static_cast<USHORT>(itemBytes);
  std::memcpy(bytes, &cb, kHeader);
  std::memcpy(bytes + kHeader, path, pathBytes);
  std::memset(bytes + itemBytes, 0, kHeader);  // the end of the list
  *list = reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
  return S_OK;
}

WINAPI_EXPORT BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  if (!path) return FALSE;
  path[0] = 0;
  if (!list) return FALSE;
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb = 0;
  std::memcpy(&cb, bytes, kHeader);
  if (cb == 0) return SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path));
  // One item of a zero-terminated path fitting MAX_PATH, then the end.
  const std::size_t chars = (cb - kHeader) / sizeof(WCHAR);
  if (cb < kHeader + sizeof(WCHAR) || (cb - kHeader) % sizeof(WCHAR) != 0 || chars > MAX_PATH) return FALSE;
  std::memcpy(path, bytes + kHeader, chars * sizeof(WCHAR));
  if (path[chars - 1] != 0 || korla::text::Length(path) != chars - 1) {
    path[0] = 0;
    return FALSE;
  }
  return TRUE;
}

WINAPI_EXPORT void WINAPI ILFree(PIDLIST_RELATIVE list) { CoTaskMemFree(list); }
