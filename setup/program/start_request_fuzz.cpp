// Feeds arbitrary command lines to setup's start decision.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "setup/program/start_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each pair of bytes becomes one UTF-16 unit, and an odd trailing byte is dropped.
  std::u16string line(size / 2, u'\0');
  std::memcpy(line.data(), data, line.size() * sizeof(char16_t));
  const auto request = setup::DecideStart(line);
  // Traps when a decided language is longer than the limit DecideStart enforces.
  if (request && request->language.size() > setup::kMaxLanguageArgument) __builtin_trap();
  return 0;
}
