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

// Decodes a packed DIB (a header, its colour table and the pixels right after
// it, as bitmap resources hold them), with the same checks.
KORLA_EXPORT std::shared_ptr<Surface> ReadPackedDib(std::span<const BYTE> dib);

// Encodes a surface as a bottom-up BMP file with an info header.
KORLA_EXPORT std::vector<BYTE> WriteBmp(const Surface& surface);

// A bitmap object of a decoded image: a DIB section of it, or a
// screen-compatible bitmap; nullptr for no image.
KORLA_EXPORT HBITMAP BitmapFromImage(std::shared_ptr<Surface> image, bool dibSection);

}  // namespace korla::gdi
