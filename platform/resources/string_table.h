// String-table blocks as modules keep them: resource (id / 16) + 1 of type
// RT_STRING holds 16 counted UTF-16 strings, an empty one standing for a
// missing id.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::resources {

// String `index` (0 to 15) of a block, inside the block's bytes. nullopt with
// *error set: ERROR_BAD_FORMAT when the block is cut short before it or its
// bytes are not aligned for UTF-16 units, ERROR_RESOURCE_NAME_NOT_FOUND when
// the string is empty.
KORLA_EXPORT std::optional<std::u16string_view> StringInBlock(std::span<const std::byte> block, unsigned index, DWORD* error);

}  // namespace korla::resources
