// What the resource loaders need of a loaded module.
//
// A module's resources are one compiled resource image. A code module (a DLL
// or program of ours) carries it in the exported symbols
// `korla_resource_image` (bytes) and `korla_resource_image_size` (size_t); a
// resource-only module is a file holding just the image.
#pragma once

#include <cstddef>
#include <span>

#include "platform/kernel/types.h"

namespace korla::modules {

// The resource image of a loaded module (nullptr: the main program); empty
// when the module has none.
KORLA_EXPORT std::span<const std::byte> ResourceImage(HMODULE module);

}  // namespace korla::modules
