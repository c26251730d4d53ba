// The ANSI forms: names and string data converted through the machine's ANSI
// code page; the database keeps UTF-16 as the W forms store it.
#include <cstring>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_data.h"

namespace {

using WideName = korla::text::AnsiArgument;

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
  return RegOpenKeyExW(key, WideName(subKey).get(), options, desired, result);
}

WINAPI_EXPORT LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                              LPDWORD cbData) {
  if (reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  const WideName name(valueName);
  DWORD storedType = REG_NONE, size = 0;
  LSTATUS status = RegQueryValueExW(key, name.get(), nullptr, &storedType, nullptr, &size);
  if (status != ERROR_SUCCESS) return status;
  std::string stored;
  do {  // the value may grow between the calls
    stored.resize(size);
    status = RegQueryValueExW(key, name.get(), nullptr, &storedType, reinterpret_cast<LPBYTE>(stored.data()), &size);
  } while (status == ERROR_MORE_DATA);
  if (status != ERROR_SUCCESS) return status;
  stored.resize(size);
  if (type) *type = storedType;
  if (IsString(storedType)) {
    std::u16string wide(stored.size() / 2, u'\0');
    std::memcpy(wide.data(), stored.data(), wide.size() * sizeof(char16_t));
    stored = korla::text::ToAnsi(wide);
  }
  return korla::registry::CopyValueData(stored, data, cbData);
}

WINAPI_EXPORT LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                            DWORD cbData) {
  if (!data && cbData) return ERROR_NOACCESS;
  const WideName name(valueName);
  if (!IsString(type)) return RegSetValueExW(key, name.get(), reserved, type, data, cbData);
  const std::u16string wide = korla::text::FromAnsi(std::string_view(reinterpret_cast<const char*>(data), cbData));
  return RegSetValueExW(key, name.get(), reserved, type, reinterpret_cast<const BYTE*>(wide.data()),
                        static_cast<DWORD>(wide.size() * sizeof(char16_t)));
}
