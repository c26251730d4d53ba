// The text routines of the probe and the catalogue's pattern matching over
// arbitrary text: what a user types and what a printer answers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Nimbrel/address_syntax.h"
#include "Nimbrel/port_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nimbrel::IsDottedIpv4(text);
  nimbrel::IsIpv6Literal(text);
  nimbrel::IsMacText(text);
  nimbrel::NormalizeAddressText(text);
  std::vector<std::string> pieces;
  nimbrel::SplitText(text, ":", &pieces, true);
  // The first line is a pattern, the rest a device text.
  const std::size_t cut = text.find('\n');
  const std::u16string pattern(text.begin(), cut == std::string::npos ? text.end() : text.begin() + static_cast<std::ptrdiff_t>(cut));
  const std::u16string device(cut == std::string::npos ? text.end() : text.begin() + static_cast<std::ptrdiff_t>(cut) + 1, text.end());
  nimbrel::MatchWildcard(pattern, device);
  return 0;
}
