#include "platform/resources/string_table.h"

#include <cstdint>
#include <cstring>

#include "platform/kernel/errors.h"

namespace korla::resources {

std::optional<std::u16string_view> StringInBlock(std::span<const std::byte> block, unsigned index, DWORD* error) {
  *error = ERROR_BAD_FORMAT;
  if (index > 15 || reinterpret_cast<std::uintptr_t>(block.data()) % alignof(char16_t) != 0) return std::nullopt;
  std::size_t offset = 0;
  for (unsigned at = 0;; ++at) {
    if (block.size() - offset < 2) return std::nullopt;
    WORD length;
    std::memcpy(&length, block.data() + offset, 2);
    offset += 2;
    if ((block.size() - offset) / 2 < length) return std::nullopt;
    if (at == index) {
      if (length == 0) {
        *error = ERROR_RESOURCE_NAME_NOT_FOUND;
        return std::nullopt;
      }
      return std::u16string_view(reinterpret_cast<const char16_t*>(block.data() + offset), length);
    }
    offset += std::size_t{length} * 2;
  }
}

}  // namespace korla::resources
