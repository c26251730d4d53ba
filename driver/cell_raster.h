// Raster operations of N-up imposition on 8-bit grey rasters (rows back to
// back, 255 white): a cell centred in a larger white raster, and the cell
// border. Each returns false, drawing nothing, for a missing raster, a size of
// 0 or less, or a frame that does not fit.
#pragma once

#include <cstdint>

namespace korla::render {

// `dst` (rowBytes x dstRows) becomes white with `src` (rowBytes x rows) from row (dstRows - rows) / 2 on.
bool CentreRows(const std::uint8_t* src, int rowBytes, int rows, std::uint8_t* dst, int dstRows);

// `dst` (dstRowBytes x rows) becomes white with each `src` row copied to column (dstRowBytes - rowBytes) / 2.
bool CentreColumns(const std::uint8_t* src, int rowBytes, int rows, std::uint8_t* dst, int dstRowBytes);

// A solid frame `lineWidth` pixels wide (1..50) whose outer edge lies `inset`
// pixels (1..100) inside the raster, drawn with `value`.
bool DrawCellBorder(std::uint8_t* raster, int width, int height, int inset, int lineWidth, std::uint8_t value);

}  // namespace korla::render
