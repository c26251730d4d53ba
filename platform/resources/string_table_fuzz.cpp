// Arbitrary bytes as a string-table block: each string the reader gives lies
// inside the block and is not empty; a block it refuses says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/kernel/errors.h"
#include "platform/resources/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> block(reinterpret_cast<const std::byte*>(data), size);
  const auto* end = reinterpret_cast<const char16_t*>(data + size);
  for (unsigned index = 0; index < 16; ++index) {
    DWORD error = 0;
    const auto text = korla::resources::StringInBlock(block, index, &error);
    if (text && (text->empty() || text->data() < reinterpret_cast<const char16_t*>(data) || text->data() + text->size() > end))
      std::abort();
    if (!text && error != ERROR_BAD_FORMAT && error != ERROR_RESOURCE_NAME_NOT_FOUND) std::abort();
  }
  // A block at an odd address cannot hand out UTF-16 units.
  DWORD error = 0;
  if (size > 0 && (korla::resources::StringInBlock(block.subspan(1), 0, &error) || error != ERROR_BAD_FORMAT)) std::abort();
  return 0;
}
