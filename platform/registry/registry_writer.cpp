// Writes many values into the machine's registry, for the concurrency test:
//   registry_writer <writer number> <count>
// Each value "w<writer>_<n>" of HKLM\Software\Stress holds n; every tenth
// step also writes the pair "p<writer>_<n>a"/"...b" in one transaction.
#include <cstdlib>
#include <string>

#include "platform/kernel/text.h"
#include "platform/registry/registry.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string writer = argv[1];
  const int count = std::atoi(argv[2]);
  for (int n = 0; n < count; ++n) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Stress", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
      return 1;
    const DWORD value = static_cast<DWORD>(n);
    const std::u16string name = korla::text::Utf8ToUtf16("w" + writer + "_" + std::to_string(n));
    if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value)) return 1;
    if (n % 10 == 0) {
      korla::registry::Transaction transaction;
      const std::u16string pair = korla::text::Utf8ToUtf16("p" + writer + "_" + std::to_string(n));
      for (const char16_t* suffix : {u"a", u"b"}) {
        const std::u16string pairName = pair + suffix;
        if (RegSetValueExW(key, pairName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value))
          return 1;
      }
      if (transaction.Commit()) return 1;
    }
    RegCloseKey(key);
  }
  return 0;
}
