#include "driver/grey_raster.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace korla::render {

bool TurnQuarter(GreyRaster& raster, bool clockwise) {
  if (!raster.valid()) return false;
  const std::unique_ptr<std::uint8_t[]> turned(new (std::nothrow) std::uint8_t[raster.size()]);
  if (!turned) return false;
  const std::size_t width = raster.width, height = raster.height;
  const std::uint8_t* old = raster.pixels;
  // The turned raster has `height` bytes a row and `width` rows. It is filled
  // tile by tile, so that the columns read from the old raster stay in cache.
  constexpr std::size_t kTile = 128;
  for (std::size_t r0 = 0; r0 < width; r0 += kTile) {
    for (std::size_t c0 = 0; c0 < height; c0 += kTile) {
      for (std::size_t r = r0; r < std::min(r0 + kTile, width); ++r) {
        std::uint8_t* row = &turned[r * height];
        for (std::size_t c = c0; c < std::min(c0 + kTile, height); ++c)
          row[c] = clockwise ? old[(height - 1 - c) * width + r] : old[c * width + (width - 1 - r)];
      }
    }
  }
  std::copy_n(turned.get(), raster.size(), raster.pixels);
  std::swap(raster.width, raster.height);
  return true;
}

namespace {

// One row, reversed or not, inverted or not, eight bytes at a time.
void PutRow(const std::uint8_t* from, std::uint8_t* to, std::size_t n, bool invert, bool reverse) {
  const std::uint64_t flip = invert ? ~std::uint64_t{0} : 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t block;
    std::memcpy(&block, from + i, 8);
    block ^= flip;
    if (reverse) {
      block = __builtin_bswap64(block);
      std::memcpy(to + n - 8 - i, &block, 8);
    } else {
      std::memcpy(to + i, &block, 8);
    }
  }
  for (; i < n; ++i) to[reverse ? n - 1 - i : i] = static_cast<std::uint8_t>(from[i] ^ flip);
}

}  // namespace

bool FlipAndInvert(const GreyRaster& raster, bool invert, bool across, bool down) {
  if (!raster.valid()) return false;
  const std::size_t width = raster.width;
  // Rows go through a copy, so that a row and the row it swaps with are each read before written.
  const std::unique_ptr<std::uint8_t[]> kept(new (std::nothrow) std::uint8_t[2 * width]);
  if (!kept) return false;
  std::uint8_t* top = kept.get();
  std::uint8_t* bottom = top + width;
  auto row = [&](int y) { return raster.pixels + static_cast<std::size_t>(y) * width; };
  if (!down) {
    for (int y = 0; y < raster.height; ++y) {
      std::memcpy(top, row(y), width);
      PutRow(top, row(y), width, invert, across);
    }
    return true;
  }
  for (int y = 0, other = raster.height - 1; y <= other; ++y, --other) {
    std::memcpy(top, row(y), width);
    std::memcpy(bottom, row(other), width);
    PutRow(bottom, row(y), width, invert, across);
    if (other != y) PutRow(top, row(other), width, invert, across);
  }
  return true;
}

bool TurnHalf(const GreyRaster& raster) { return FlipAndInvert(raster, false, true, true); }

bool MirrorRows(const GreyRaster& raster) { return FlipAndInvert(raster, false, true, false); }

bool InvertPixels(const GreyRaster& raster) { return FlipAndInvert(raster, true, false, false); }

}  // namespace korla::render
