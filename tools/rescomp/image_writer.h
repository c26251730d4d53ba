// Lays compiled resources out as one resource image.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/rescomp/script.h"

namespace korla::rescomp {

std::vector<std::byte> WriteImage(const std::vector<Resource>& resources);

}  // namespace korla::rescomp
