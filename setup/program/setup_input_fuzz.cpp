// Feeds arbitrary bytes to what setup reads from outside before its pages
// show: the command line and the licence text file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "setup/program/install/installer_checks.h"
#include "setup/program/start_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string line(size / 2, u'\0');
  std::memcpy(line.data(), data, line.size() * sizeof(char16_t));
  const auto request = setup::DecideStart(line);
  if (request && request->language.size() > setup::kMaxLanguageArgument) __builtin_trap();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (DecodeTextFile(bytes, 64).size() > 64) __builtin_trap();
  return 0;
}
