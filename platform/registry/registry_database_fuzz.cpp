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
#include <fstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"

namespace {

std::array<std::string, 2> machines;

// Reads a key: its counts, the first subkeys and values by index, a few values by name, one level down.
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (std::string& folder : machines) {
    folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    korla::machine::Create(folder, {});
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::size_t turn = 0;
  const std::filesystem::path root = machines[turn++ % machines.size()];
  for (const char* log : {"registry.db-wal", "registry.db-shm"}) std::filesystem::remove(root / log);
  std::ofstream(root / "registry.db", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ::setenv("KORLA_MACHINE", root.c_str(), 1);
  korla::machine::Reload();
  ReadKey(HKEY_LOCAL_MACHINE, u"SOFTWARE", 2);
  ReadKey(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet", 1);
  ReadKey(HKEY_CURRENT_USER, u"Software", 1);
  return 0;
}
