// PNG pictures of surfaces, for tests and tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/gdi/surface.h"

namespace korla::gdi {

// The surface as an 8-bit RGB PNG; empty when it cannot be encoded.
KORLA_EXPORT std::vector<std::uint8_t> EncodePng(const Surface& surface);

// Writes the PNG of the surface to a file of the caller's own; false when it
// cannot be written.
KORLA_EXPORT bool WritePng(const Surface& surface, const std::filesystem::path& path);

}  // namespace korla::gdi
