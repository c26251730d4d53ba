// Writes many keys into one INI file, for the concurrency test:
//   profile_writer <file> <writer number> <count>
// Key "w<writer>_<n>" of section "Shared" and of section "Writer<writer>" holds n.
#include <cstdlib>
#include <string>

#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::u16string file = korla::text::Utf8ToUtf16(argv[1]);
  const std::string writer = argv[2];
  const std::u16string own = korla::text::Utf8ToUtf16("Writer" + writer);
  const int count = std::atoi(argv[3]);
  for (int n = 0; n < count; ++n) {
    const std::u16string key = korla::text::Utf8ToUtf16("w" + writer + "_" + std::to_string(n));
    const std::u16string value = korla::text::Utf8ToUtf16(std::to_string(n));
    if (!WritePrivateProfileStringW(u"Shared", key.c_str(), value.c_str(), file.c_str())) return 1;
    if (!WritePrivateProfileStringW(own.c_str(), key.c_str(), value.c_str(), file.c_str())) return 1;
  }
  return 0;
}
