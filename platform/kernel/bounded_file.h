// The whole of a small file the machine keeps for itself (its facts, its
// runtime records), read only when it is no larger than its reader allows:
// any process of the machine, or a person, may have written anything there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/kernel/types.h"

namespace korla::kernel {

// The file's bytes; nothing when it is missing, unreadable or larger than `maxBytes`.
KORLA_EXPORT std::optional<std::string> ReadBoundedFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace korla::kernel
