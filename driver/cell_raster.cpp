#include "driver/cell_raster.h"

#include <algorithm>
#include <cstddef>

namespace korla::render {

bool CentreRows(const std::uint8_t* src, int rowBytes, int rows, std::uint8_t* dst, int dstRows) {
  if (!src || !dst || rowBytes <= 0 || rows <= 0 || dstRows < rows) return false;
  const std::size_t row = rowBytes;
  std::fill_n(dst, row * dstRows, 255);
  std::copy_n(src, row * rows, dst + row * ((dstRows - rows) / 2));
  return true;
}

bool CentreColumns(const std::uint8_t* src, int rowBytes, int rows, std::uint8_t* dst, int dstRowBytes) {
  if (!src || !dst || rowBytes <= 0 || rows <= 0 || dstRowBytes < rowBytes) return false;
  const std::size_t row = rowBytes, dstRow = dstRowBytes;
  std::fill_n(dst, dstRow * rows, 255);
  const std::size_t column = (dstRowBytes - rowBytes) / 2;
  for (std::size_t y = 0; y < static_cast<std::size_t>(rows); ++y) std::copy_n(src + y * row, row, dst + y * dstRow + column);
  return true;
}

bool DrawCellBorder(std::uint8_t* raster, int width, int height, int inset, int lineWidth, std::uint8_t value) {
  if (!raster || inset < 1 || inset > 100 || lineWidth < 1 || lineWidth > 50) return false;
  const int frame = inset + lineWidth;
  if (width < 2 * frame || height < 2 * frame) return false;
  const auto fill = [&](int y, int from, int to) {  // columns from..to of row y
    std::fill(raster + std::size_t(y) * width + from, raster + std::size_t(y) * width + to + 1, value);
  };
  for (int y = inset; y < height - inset; ++y) {
    if (y < frame || y >= height - frame) {
      fill(y, inset, width - inset - 1);
    } else {
      fill(y, inset, frame - 1);
      fill(y, width - frame, width - inset - 1);
    }
  }
  return true;
}

}  // namespace korla::render
