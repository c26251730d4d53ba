// The DriverVer reader over arbitrary text, as a package's INF brings it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/operations/inf_driver_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  setup::ParseDriverVer(text);
  return 0;
}
