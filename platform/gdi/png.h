// PNG files of surfaces, for tests and tools.
#pragma once

#include <filesystem>

#include "platform/gdi/surface.h"

namespace korla::gdi {

// Writes the surface as an 8-bit RGB PNG; false when the file cannot be written.
KORLA_EXPORT bool WritePng(const Surface& surface, const std::filesystem::path& path);

}  // namespace korla::gdi
