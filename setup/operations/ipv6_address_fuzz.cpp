// The IPv6 address test over arbitrary text, as a user types it or a
// printer's discovery reply brings it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/operations/ipv6_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i < size && data[i]; ++i) text += static_cast<char16_t>(data[i]);
  setup::IsIpv6Address(text.c_str());
  return 0;
}
