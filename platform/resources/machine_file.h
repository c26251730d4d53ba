// Files of the machine that images are loaded from (LR_LOADFROMFILE).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::resources {

// The whole file at a Windows path of the machine; nullopt with the last
// error set when the path leads nowhere or the file cannot be read.
std::optional<std::vector<std::byte>> ReadMachineFile(LPCWSTR path);

}  // namespace korla::resources
