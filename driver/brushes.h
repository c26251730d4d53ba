// The driver's realized brushes: hatch and pattern brushes as 32 x 32
// one-bit tiles (grey-coloured from the brush palette where it is not plain
// black on white), and the fast fill of a rectangle with an 8 x 8 pattern.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/grey_raster.h"

namespace korla::render {

inline constexpr int kTileSide = 32;
// 32 rows of 4 bytes, most significant bit leftmost, 1 = white, 0 = black.
using BrushTile = std::array<std::uint8_t, kTileSide * kTileSide / 8>;

// Bitmap formats of brush patterns, as the engine numbers them.
inline constexpr std::uint32_t kPattern1Bpp = 1;
inline constexpr std::uint32_t kPattern4Bpp = 2;
inline constexpr std::uint32_t kPattern8Bpp = 3;
inline constexpr std::uint32_t kPattern16Bpp = 4;
inline constexpr std::uint32_t kPattern24Bpp = 5;
inline constexpr std::uint32_t kPattern32Bpp = 6;

inline constexpr int kHatchStyles = 6;  // HS_HORIZONTAL .. HS_DIAGCROSS

// A brush pattern as GDI passes it: `firstRow` is its top scan line and
// `delta` the signed distance from one row to the next.
struct BrushPattern {
  int width = 0;
  int height = 0;
  std::uint32_t format = 0;
  std::uint16_t flags = 0;
  std::int32_t delta = 0;
  const std::uint8_t* firstRow = nullptr;
};

// The realized brush: this header at the start of the brush memory, the
// pattern's copy at kRealizedBrushPatternOffset.
struct RealizedBrush {
  std::uint32_t kind;
  std::int32_t patternWidth, patternHeight;
  std::uint32_t patternFormat;
  std::uint16_t patternFlags;
  std::int32_t patternRowBytes;
  std::uint32_t hatch;
  std::int32_t tileWidth, tileHeight;
  std::uint8_t tile[1152];  // the first 128 bytes hold the BrushTile

  const std::uint8_t* pattern() const { return reinterpret_cast<const std::uint8_t*>(this) + 8048; }
};
inline constexpr std::size_t kRealizedBrushPatternOffset = 8048;
static_assert(sizeof(RealizedBrush) <= kRealizedBrushPatternOffset);

// Bytes of one stored pattern row (8 pixels, raised to whole 32-bit words); 0 for an unknown format.
std::size_t PatternRowBytes(std::uint32_t format);
// Bytes the realized brush needs for `pattern`; 0 when it cannot be realized (not 8 pixels wide, no rows, unknown format).
std::size_t RealizedBrushBytes(const BrushPattern& pattern);

BrushTile HatchTile(int style);
// The first byte of each of the pattern's 8 rows, each bit doubled, repeated to 32 x 32.
BrushTile PatternTile(const std::array<std::uint8_t, 8>& firstBytes);
int ClassifyPattern(const std::array<std::uint8_t, 8>& firstBytes);
BrushTile BuildGreyTile(int level);
// Greys the tile by the brush palette's first two colours (0x00RRGGBB); a palette of fewer leaves it.
void ColourBrush(BrushTile& tile, int code, std::span<const std::uint32_t> palette);

// Fills `memory` (RealizedBrushBytes(pattern) bytes) for a hatch style 0..5
// or, for any other `hatch`, for the pattern; `palette` is the pattern's
// source palette when the brush translates through a table, else empty.
void RealizeBrush(void* memory, const BrushPattern& pattern, std::uint32_t hatch, std::span<const std::uint32_t> palette);

// Fills `rect` (left, top, right, bottom; cut to the bitmap) with the brush's
// 8 x 8 one- or eight-bit pattern enlarged 4 times and anchored at the
// rectangle's top-left corner. False when the brush has no such pattern.
bool FillWithPattern(const RealizedBrush& brush, const GreyRaster& bitmap, int left, int top, int right, int bottom);

}  // namespace korla::render
