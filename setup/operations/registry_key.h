// An open registry key of setup's removals, closed when it goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace setup {

class OpenedKey {
 public:
  // root\path with these rights; get() is null when it does not open.
  OpenedKey(HKEY root, const std::u16string& path, REGSAM rights) {
    if (RegOpenKeyExW(root, path.c_str(), 0, rights, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenedKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  HKEY get() const { return key_; }
  // The subkey name at an index, or nothing.
  std::optional<std::u16string> Subkey(DWORD index, DWORD maxChars = 259) const {
    std::vector<WCHAR> name(maxChars + 1);
    DWORD chars = maxChars + 1;
    if (RegEnumKeyExW(key_, index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return std::nullopt;
    return std::u16string(name.data(), chars);
  }
  DWORD SubkeyCount() const {
    DWORD count = 0;
    if (RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
      return 0;
    return count;
  }
  // A REG_SZ value that fits `bytes` (its terminator included), or nothing.
  std::optional<std::u16string> Text(PCWSTR value, DWORD bytes) const {
    std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1);
    DWORD type = 0, size = bytes;
    if (RegQueryValueExW(key_, value, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      return std::nullopt;
    return std::u16string(text.data());
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace setup
