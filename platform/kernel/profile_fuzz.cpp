// Arbitrary bytes as an INI file (Wardlet.dat, Nimbrel.ini, wifi.ini), read
// through the profile functions as the programs read them: the sections, each
// one's keys and lines, values as text and as numbers, and a value written back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"

namespace {

constexpr char16_t kFile[] = u"C:\\Fuzzed.ini";
std::filesystem::path hostFile;

// The names in a double-NUL-terminated list, at most `limit` of them.
template <class Each>
void ForNames(const char16_t* list, int limit, Each each) {
  for (; *list && limit-- > 0; list += std::char_traits<char16_t>::length(list) + 1) each(list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  korla::machine::Reload();
  hostFile = *korla::machine::MapPath(kFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(hostFile, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  static char16_t sections[4096], keys[4096], lines[4096], value[256];
  GetPrivateProfileStringW(nullptr, nullptr, u"", sections, std::size(sections), kFile);
  ForNames(sections, 8, [](const char16_t* section) {
    GetPrivateProfileSectionW(section, lines, std::size(lines), kFile);
    GetPrivateProfileStringW(section, nullptr, u"", keys, std::size(keys), kFile);
    ForNames(keys, 8, [section](const char16_t* key) {
      GetPrivateProfileStringW(section, key, u"", value, std::size(value), kFile);
      GetPrivateProfileIntW(section, key, 0, kFile);
    });
  });
  // A short buffer cuts what it is given.
  GetPrivateProfileStringW(nullptr, nullptr, u"", value, 3, kFile);
  WritePrivateProfileStringW(u"Fuzz", u"Written", u"1", kFile);
  return 0;
}
