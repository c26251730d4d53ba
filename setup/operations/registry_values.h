// Registry writes shared by setup's registry operations.
#pragma once

#include <string_view>

#include "platform/win32.h"

namespace setup {

// Sets a REG_SZ value with its terminating zero.
inline bool SetText(HKEY key, LPCWSTR name, std::u16string_view text) {
  const std::u16string value(text);
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

// Creates (or opens) a non-volatile key under HKEY_LOCAL_MACHINE.
inline HKEY CreateMachineKey(std::u16string_view path, REGSAM access) {
  HKEY key = nullptr;
  return RegCreateKeyExW(HKEY_LOCAL_MACHINE, std::u16string(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                         nullptr) == ERROR_SUCCESS
             ? key
             : nullptr;
}

}  // namespace setup
