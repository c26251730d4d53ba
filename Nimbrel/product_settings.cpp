/*
 * Reads text values from the product's HKEY_LOCAL_MACHINE key. The buffer is sized from a first
 * query, and the result is capped. The SNMP community falls back to its default when the value is
 * absent, empty or not text.
 */
#include "Nimbrel/product_settings.h"

#include <vector>

namespace nimbrel {

std::u16string ReadProductText(PCWSTR value, std::size_t maxChars) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0, bytes = 0;
  std::vector<WCHAR> text;
  LSTATUS status = RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes);
  if (status == ERROR_SUCCESS && type == REG_SZ) {
    // One extra zeroed WCHAR guarantees a terminator for a value stored without one: 6 bytes of
    // "abc" give 4 characters, the last NUL.
    text.assign(bytes / sizeof(WCHAR) + 1, u'\0');
    status = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &bytes);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ || text.empty()) return {};
  // Construction stops at the first NUL, so any text after an embedded NUL is dropped.
  std::u16string result(text.data());
  // For example, 40 characters with maxChars 32 keep the first 32.
  if (result.size() > maxChars) result.resize(maxChars);
  return result;
}

std::u16string ReadSnmpCommunity() {
  std::u16string community = ReadProductText(u"SNMPCommunity", kMaxSnmpCommunity);
  return community.empty() ? kDefaultSnmpCommunity : community;
}

}  // namespace nimbrel
