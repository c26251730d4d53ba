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
  // The turned raster has `height` bytes a row and `width` rows.
  for (std::size_t r = 0; r < width; ++r) {
    std::uint8_t* row = &turned[r * height];
    if (clockwise) {
      for (std::size_t c = 0; c < height; ++c) row[c] = old[(height - 1 - c) * width + r];
    } else {
      for (std::size_t c = 0; c < height; ++c) row[c] = old[c * width + (width - 1 - r)];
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
