// Halftoning of an 8-bit grey page to the printer's dots with a 16 x 16
// clustered-dot threshold matrix: one dot a pixel in the 600 mode, two dots
// across a pixel in the 1200 mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "driver/grey_raster.h"

namespace korla::render {

// Two 8 x 8 clustered-dot cells A and B laid out as A B over B A.
extern const std::array<std::array<std::uint8_t, 16>, 16> kPageThresholds;

inline constexpr int kPrintQuality1200 = 1200;

// Bytes of one halftoned row: width / 8 in the 600 mode, width / 4 in the 1200 mode.
std::size_t HalftoneRowBytes(int width, int printQuality);

// Halftones `raster` into `output` (zeroed by the caller, HalftoneRowBytes a
// row, rows back to back; 1 = black dot, first dot in the most significant
// bit). Does nothing when the raster is missing or the output too small.
void HalftonePage(const GreyRaster& raster, std::span<std::uint8_t> output, int printQuality);

}  // namespace korla::render
