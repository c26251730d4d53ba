// Arbitrary bytes as a machine's registry database file, opened and read
// through the registry calls a program makes: opening keys, their counts and
// longest names, each subkey and value by index, and values by name.
//
// Two machines take turns: this process's connection to one database is
// closed (and its log folded back) only when the next call opens the other,
// so the file of the machine being fuzzed is never open while it is written.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"

namespace {

// Reads a key: its counts, the first values by index, a few by name, and the
// first subkeys, read alike down to `depth` levels below.
void ReadKey(HKEY parent, const char16_t* path, int depth) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subKeys = 0, maxSubKey = 0, maxClass = 0, values = 0, maxValueName = 0, maxValue = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, &maxClass, &values, &maxValueName, &maxValue, nullptr,
                   nullptr);
  static WCHAR name[16384];
  static BYTE data[4096];
  for (DWORD i = 0; i < 8; ++i) {
    DWORD length = std::size(name), size = sizeof data, type = 0;
    if (RegEnumValueW(key, i, name, &length, nullptr, &type, data, &size) == ERROR_NO_MORE_ITEMS) break;
  }
  for (const char16_t* value : {u"", u"Version", u"Path"}) {
    DWORD size = sizeof data, type = 0;
    RegQueryValueExW(key, value, nullptr, &type, data, &size);
  }
  for (DWORD i = 0; i < 8; ++i) {
    DWORD length = std::size(name);
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (depth > 0) ReadKey(key, std::u16string(name, length).c_str(), depth - 1);
  }
  RegCloseKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::array<korla::testing::TempMachine, 2> machines;
  static std::size_t turn = 0;
  const std::filesystem::path& root = machines[turn++ % machines.size()].root();
  for (const char* log : {"registry.db-wal", "registry.db-shm"}) std::filesystem::remove(root / log);
  korla::testing::WriteHostFile(root / "registry.db", {reinterpret_cast<const char*>(data), size});
  ::setenv("KORLA_MACHINE", root.c_str(), 1);
  korla::machine::Reload();
  ReadKey(HKEY_LOCAL_MACHINE, u"SOFTWARE", 2);
  ReadKey(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet", 1);
  ReadKey(HKEY_CURRENT_USER, u"Software", 1);
  return 0;
}
