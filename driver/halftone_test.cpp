#include "driver/halftone.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace korla::render {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Halftone(Bytes pixels, int width, int height, int quality) {
  Bytes output(HalftoneRowBytes(width, quality) * height, 0);
  HalftonePage({pixels.data(), width, height}, output, quality);
  return output;
}

// The dot at (x, y) of a halftoned page, 1 for black.
int Dot(const Bytes& page, std::size_t rowBytes, std::size_t x, std::size_t y) {
  return page[y * rowBytes + x / 8] >> (7 - x % 8) & 1;
}

TEST(HalftoneTest, MatrixIsTwoCellsLaidOutCrosswise) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(kPageThresholds[y][x], kPageThresholds[y + 8][x + 8]);
      EXPECT_EQ(kPageThresholds[y][x + 8], kPageThresholds[y + 8][x]);
    }
  }
}

TEST(HalftoneTest, WhiteNeverPrintsAndBlackAlwaysPrints) {
  for (const int quality : {600, 1200}) {
    EXPECT_EQ(Halftone(Bytes(32 * 16, 255), 32, 16, quality), Bytes(HalftoneRowBytes(32, quality) * 16, 0x00));
    EXPECT_EQ(Halftone(Bytes(32 * 16, 0), 32, 16, quality), Bytes(HalftoneRowBytes(32, quality) * 16, 0xFF));
  }
}

// White rows are passed over; a single dark pixel anywhere keeps its row,
// in the 16-pixel blocks and in the rest after them.
TEST(HalftoneTest, RowsWithOneDarkPixelAreNotTakenForWhite) {
  const int width = 40;
  Bytes pixels(width * 3, 255);
  pixels[width + 39] = 0;
  pixels[2 * width + 5] = 0;
  const Bytes dots600 = Halftone(pixels, width, 3, 600);
  EXPECT_EQ(dots600, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x04, 0, 0, 0, 0}));
  const Bytes dots1200 = Halftone(pixels, width, 3, 1200);
  Bytes expected(30, 0);
  expected[10 + 9] = 0x03;
  expected[20 + 1] = 0x30;
  EXPECT_EQ(dots1200, expected);
}

TEST(HalftoneTest, Mode600ComparesEachPixelWithItsThreshold) {
  const Bytes page = Halftone(Bytes(32 * 16, 128), 32, 16, 600);
  EXPECT_EQ(Dot(page, 4, 0, 0), 0);  // threshold 6
  EXPECT_EQ(Dot(page, 4, 2, 0), 1);  // threshold 233
}

TEST(HalftoneTest, Mode1200GivesTwoDotsAcrossFromTheLevelTable) {
  Bytes pixels(16 * 2, 255);
  pixels[0] = 100;  // v = 255 - 100 - 6 = 149: code 3
  pixels[1] = 200;  // v = 255 - 200 - 82 < 0: code 0
  pixels[7] = 200;  // v = 255 - 200 - 5 = 50: code 2
  pixels[16 + 0] = 199;  // row 1, threshold 55: v = 1: code 1
  const Bytes page = Halftone(pixels, 16, 2, 1200);
  ASSERT_EQ(page.size(), 8u);
  EXPECT_EQ(page[0], 0b11'00'00'00);
  EXPECT_EQ(page[1], 0b00'00'00'10);
  EXPECT_EQ(page[4], 0b01'00'00'00);
}

// The matrix column runs on from one row to the next, also when the width is
// not a multiple of 16; checked against a pixel-by-pixel model on random pages.
TEST(HalftoneTest, MatchesThePixelModelForAnyWidth) {
  std::mt19937 random(7);
  for (const int width : {8, 24, 48, 120, 136, 200}) {
    for (const int quality : {600, 1200}) {
      if (quality == 1200 && width % 4) continue;
      const int height = 37;
      Bytes pixels(width * height);
      for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
      const Bytes page = Halftone(pixels, width, height, quality);
      const std::size_t rowBytes = HalftoneRowBytes(width, quality);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const int p = pixels[y * width + x];
          const int t = kPageThresholds[y % 16][(y * width + x) % 16];
          if (quality == 600) {
            ASSERT_EQ(Dot(page, rowBytes, x, y), p < t ? 1 : 0) << width << " " << x << "," << y;
          } else {
            const int v = p == 0 ? 255 : std::max(0, 255 - p - t);
            const int code = v == 0 ? 0 : v < 24 ? 1 : v < 64 ? 2 : 3;
            ASSERT_EQ(Dot(page, rowBytes, 2 * x, y) * 2 + Dot(page, rowBytes, 2 * x + 1, y), code)
                << width << " " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(HalftoneTest, MissingRasterOrShortOutputIsLeftAlone) {
  Bytes output(4, 0);
  HalftonePage({nullptr, 32, 1}, output, 600);
  EXPECT_EQ(output, Bytes(4, 0));
  Bytes pixels(32 * 2, 0);
  HalftonePage({pixels.data(), 32, 2}, output, 600);
  EXPECT_EQ(output, Bytes(4, 0));
}

}  // namespace
}  // namespace korla::render
