// Arbitrary bytes as a shell link file; what parses formats back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/shell/shell_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto link = korla::shell::ParseLinkFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (link && !korla::shell::ParseLinkFile(korla::shell::FormatLinkFile(*link))) std::abort();
  return 0;
}
