// Device-independent bitmaps in memory: a header, a colour table and rows.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/surface.h"

namespace korla::gdi {

struct DibFormat {
  LONG width = 0;
  LONG height = 0;  // rows, always positive
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
  std::vector<RGBQUAD> palette;
  std::size_t headerBytes = 0;  // header, masks and colour table
  LONG stride = 0;

  std::size_t ImageBytes() const { return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height); }
};

// Reads a BITMAPINFO (info header and its later versions, or a core header)
// and its colour table from at most `size` bytes. Refuses what is not an
// uncompressed or bit-field DIB of 1, 4, 8, 16, 24 or 32 bits, sizes beyond
// what the layer handles, and anything that would read past `size`.
KORLA_EXPORT std::optional<DibFormat> ParseDibHeader(const BYTE* data, std::size_t size);

// Decodes `rows` rows of bits (at most `size` bytes; fewer is an error) into
// a surface: 1, 4, 8, 24 and uncompressed 32 bits keep their format, 16 bits
// and bit fields become 32 bits. The surface keeps the DIB's row order.
KORLA_EXPORT std::shared_ptr<Surface> DecodeDib(const DibFormat& format, const BYTE* bits, std::size_t size, LONG rows);

// The same rows for reading during a call: formats that surfaces hold are
// read where they lie, without a copy, for as long as the caller keeps them;
// the others are decoded.
KORLA_EXPORT std::shared_ptr<const Surface> ViewDib(const DibFormat& format, const BYTE* bits, std::size_t size, LONG rows);

}  // namespace korla::gdi
