// BMP files: reading with every size checked against the file, and writing.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/surface.h"

namespace korla::gdi {

// Decodes a BMP file held in memory: core or info headers (and their later
// versions), 1, 4, 8, 16, 24 and 32 bits, BI_RGB and BI_BITFIELDS, top-down
// or bottom-up. A file that is malformed, truncated or compressed gives
// nullptr; nothing outside `file` is ever read.
KORLA_EXPORT std::shared_ptr<Surface> ReadBmp(std::span<const BYTE> file);

// Encodes a surface as a bottom-up BMP file with an info header.
KORLA_EXPORT std::vector<BYTE> WriteBmp(const Surface& surface);

// A bitmap made from a BMP file: a DIB section, or a screen-compatible bitmap; nullptr when malformed.
KORLA_EXPORT HBITMAP BitmapFromBmp(std::span<const BYTE> file, bool dibSection);

}  // namespace korla::gdi
