// The checked resource image of a loaded module (inside korla_resources).
#pragma once

#include <optional>

#include "platform/kernel/resource_image.h"

namespace korla::resources {

// The module's image; nullopt with the last error set when the module has
// none (ERROR_RESOURCE_DATA_NOT_FOUND) or it is damaged (ERROR_BAD_FORMAT).
std::optional<Image> ModuleImage(HMODULE module);

// The resource FindResourceW would find, with the last error set when missing.
std::optional<Resource> FindInModule(HMODULE module, LPCWSTR name, LPCWSTR type);

}  // namespace korla::resources
