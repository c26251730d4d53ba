#include "driver/halftone.h"

namespace korla::render {

const std::array<std::array<std::uint8_t, 16>, 16> kPageThresholds = {{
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

namespace {

// The 1200 mode's 2-bit code (two dots across) for a darkness difference v.
constexpr std::uint8_t LevelCode(int v) { return v == 0 ? 0 : v < 24 ? 1 : v < 64 ? 2 : 3; }

// The threshold row twice over, so that 16 thresholds can be read from any starting column.
using ThresholdRun = std::array<std::uint8_t, 32>;

ThresholdRun RunOf(int row) {
  ThresholdRun run{};
  for (int i = 0; i < 32; ++i) run[i] = kPageThresholds[row][i % 16];
  return run;
}

// Eight pixels to eight dots, the first in the most significant bit.
inline std::uint8_t Dots600(const std::uint8_t* p, const std::uint8_t* t) {
  std::uint8_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = static_cast<std::uint8_t>(bits << 1 | (p[i] < t[i]));
  return bits;
}

// Four pixels to eight dots, each pixel's code in two bits, the first pixel highest.
inline std::uint8_t Dots1200(const std::uint8_t* p, const std::uint8_t* t) {
  std::uint8_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const int v = p[i] == 0 ? 255 : 255 - p[i] - t[i];
    bits = static_cast<std::uint8_t>(bits << 2 | LevelCode(v < 0 ? 0 : v));
  }
  return bits;
}

}  // namespace

std::size_t HalftoneRowBytes(int width, int printQuality) {
  return static_cast<std::size_t>(width) / (printQuality == kPrintQuality1200 ? 4 : 8);
}

void HalftonePage(const GreyRaster& raster, std::span<std::uint8_t> output, int printQuality) {
  const std::size_t rowBytes = HalftoneRowBytes(raster.width, printQuality);
  if (!raster.valid() || output.size() < rowBytes * raster.height) return;
  const bool mode1200 = printQuality == kPrintQuality1200;
  const std::size_t pixelsPerByte = mode1200 ? 4 : 8;
  std::array<ThresholdRun, 16> runs;
  for (int row = 0; row < 16; ++row) runs[row] = RunOf(row);
  for (std::size_t y = 0; y < static_cast<std::size_t>(raster.height); ++y) {
    const std::uint8_t* pixels = raster.pixels + y * raster.width;
    std::uint8_t* out = output.data() + y * rowBytes;
    // The column of the matrix runs on across rows, as if the page were one long line.
    std::size_t column = y * raster.width % 16;
    const std::uint8_t* run = runs[y % 16].data();
    for (std::size_t i = 0; i < rowBytes; ++i) {
      out[i] = mode1200 ? Dots1200(pixels, run + column) : Dots600(pixels, run + column);
      pixels += pixelsPerByte;
      column = (column + pixelsPerByte) % 16;
    }
  }
}

}  // namespace korla::render
