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
inline constexpr std::array<std::array<std::uint8_t, 16>, 16> kPageThresholds = {{
    {6, 82, 233, 254, 251, 226, 70, 5, 7, 85, 235, 255, 252, 228, 73, 5},
    {55, 121, 165, 218, 211, 152, 114, 49, 57, 122, 167, 220, 213, 156, 115, 47},
    {199, 134, 105, 41, 27, 95, 126, 192, 202, 136, 107, 45, 31, 97, 123, 190},
    {243, 180, 18, 3, 1, 13, 172, 238, 244, 182, 19, 3, 1, 12, 170, 237},
    {248, 222, 65, 4, 10, 79, 232, 253, 250, 224, 67, 4, 9, 76, 230, 252},
    {208, 145, 109, 53, 62, 119, 162, 216, 210, 149, 112, 51, 59, 117, 159, 215},
    {22, 88, 131, 197, 206, 142, 102, 38, 24, 91, 128, 195, 204, 139, 100, 34},
    {2, 16, 177, 241, 247, 187, 21, 2, 1, 15, 175, 240, 245, 185, 20, 2},
    {7, 85, 235, 255, 252, 228, 73, 5, 6, 82, 233, 254, 251, 226, 70, 5},
    {57, 122, 167, 220, 213, 156, 115, 47, 55, 121, 165, 218, 211, 152, 114, 49},
    {202, 136, 107, 45, 31, 97, 123, 190, 199, 134, 105, 41, 27, 95, 126, 192},
    {244, 182, 19, 3, 1, 12, 170, 237, 243, 180, 18, 3, 1, 13, 172, 238},
    {250, 224, 67, 4, 9, 76, 230, 252, 248, 222, 65, 4, 10, 79, 232, 253},
    {210, 149, 112, 51, 59, 117, 159, 215, 208, 145, 109, 53, 62, 119, 162, 216},
    {24, 91, 128, 195, 204, 139, 100, 34, 22, 88, 131, 197, 206, 142, 102, 38},
    {1, 15, 175, 240, 245, 185, 20, 2, 2, 16, 177, 241, 247, 187, 21, 2},
}};

inline constexpr int kPrintQuality1200 = 1200;

// Bytes of one halftoned row: width / 8 in the 600 mode, width / 4 in the 1200 mode.
std::size_t HalftoneRowBytes(int width, int printQuality);

// Halftones `raster` into `output` (zeroed by the caller, HalftoneRowBytes a
// row, rows back to back; 1 = black dot, first dot in the most significant
// bit). Rows whose flag in `reachedRows` is zero are white whatever their
// pixels hold, and are not read; without flags every row is read. Does nothing
// when the raster is missing, the output too small or the flags too few.
void HalftonePage(const GreyRaster& raster, std::span<std::uint8_t> output, int printQuality,
                  std::span<const std::uint8_t> reachedRows = {});

}  // namespace korla::render
