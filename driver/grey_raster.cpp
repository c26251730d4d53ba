#include "driver/grey_raster.h"

#include <algorithm>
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

bool TurnHalf(const GreyRaster& raster) {
  if (!raster.valid()) return false;
  std::reverse(raster.pixels, raster.pixels + raster.size());
  return true;
}

bool MirrorRows(const GreyRaster& raster) {
  if (!raster.valid()) return false;
  for (std::uint8_t* row = raster.pixels; row != raster.pixels + raster.size(); row += raster.width)
    std::reverse(row, row + raster.width);
  return true;
}

bool InvertPixels(const GreyRaster& raster) {
  if (!raster.valid()) return false;
  std::transform(raster.pixels, raster.pixels + raster.size(), raster.pixels,
                 [](std::uint8_t v) { return static_cast<std::uint8_t>(255 - v); });
  return true;
}

}  // namespace korla::render
