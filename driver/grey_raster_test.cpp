#include "driver/grey_raster.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace korla::render {
namespace {

using Pixels = std::vector<std::uint8_t>;

struct Turned {
  Pixels pixels;
  int width, height;
};

Turned Turn(Pixels pixels, int width, int height, bool clockwise, Pixels& work) {
  GreyRaster raster{pixels.data(), width, height};
  EXPECT_TRUE(TurnQuarter(raster, clockwise, work));
  return {pixels, raster.width, raster.height};
}

TEST(GreyRasterTest, QuarterTurns) {
  Pixels work;
  // a b / c d
  const Turned cw = Turn({'a', 'b', 'c', 'd'}, 2, 2, true, work);
  EXPECT_EQ(cw.pixels, (Pixels{'c', 'a', 'd', 'b'}));
  const Turned ccw = Turn({'a', 'b', 'c', 'd'}, 2, 2, false, work);
  EXPECT_EQ(ccw.pixels, (Pixels{'b', 'd', 'a', 'c'}));

  // a b c / d e f turned clockwise is d a / e b / f c.
  const Turned wide = Turn({'a', 'b', 'c', 'd', 'e', 'f'}, 3, 2, true, work);
  EXPECT_EQ(wide.pixels, (Pixels{'d', 'a', 'e', 'b', 'f', 'c'}));
  EXPECT_EQ(wide.width, 2);
  EXPECT_EQ(wide.height, 3);
  const Turned back = Turn(wide.pixels, 2, 3, false, work);
  EXPECT_EQ(back.pixels, (Pixels{'a', 'b', 'c', 'd', 'e', 'f'}));
}

// Larger than one tile of the turn, with partial tiles at the edges, through
// a work copy kept from a larger page: nothing left in it reaches the page.
TEST(GreyRasterTest, QuarterTurnsOfARasterOfManyTiles) {
  const int width = 300, height = 170;
  Pixels pixels(width * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 300);
  Pixels work(2 * pixels.size(), 0xA5);
  for (const bool clockwise : {true, false}) {
    const Turned turned = Turn(pixels, width, height, clockwise, work);
    for (int r = 0; r < width; ++r) {
      for (int c = 0; c < height; ++c) {
        const std::uint8_t old = clockwise ? pixels[(height - 1 - c) * width + r] : pixels[c * width + (width - 1 - r)];
        ASSERT_EQ(turned.pixels[r * height + c], old) << clockwise << " " << r << "," << c;
      }
    }
  }
}

TEST(GreyRasterTest, HalfTurnMirrorAndInvert) {
  Pixels pixels = {0, 1, 2, 3, 4, 5};
  GreyRaster raster{pixels.data(), 3, 2};
  ASSERT_TRUE(TurnHalf(raster));
  EXPECT_EQ(pixels, (Pixels{5, 4, 3, 2, 1, 0}));
  ASSERT_TRUE(MirrorRows(raster));
  EXPECT_EQ(pixels, (Pixels{3, 4, 5, 0, 1, 2}));
  ASSERT_TRUE(InvertPixels(raster));
  EXPECT_EQ(pixels, (Pixels{252, 251, 250, 255, 254, 253}));
}

// Every mix of negative and flips, on rows long enough for whole blocks and a
// rest, with an even and an odd count of rows (a middle row swaps with itself).
TEST(GreyRasterTest, FlipsAndNegativeInOnePass) {
  for (const auto& [width, height] : {std::pair{21, 4}, std::pair{16, 5}, std::pair{7, 3}}) {
    Pixels pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (int mix = 0; mix < 8; ++mix) {
      const bool invert = mix & 1, across = mix & 2, down = mix & 4;
      Pixels done = pixels;
      ASSERT_TRUE(FlipAndInvert({done.data(), width, height}, invert, across, down));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::uint8_t old = pixels[(down ? height - 1 - y : y) * width + (across ? width - 1 - x : x)];
          ASSERT_EQ(done[y * width + x], invert ? 255 - old : old) << width << "x" << height << " mix " << mix << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(GreyRasterTest, MissingOrEmptyRastersChangeNothing) {
  Pixels pixels = {1, 2};
  const GreyRaster rasters[] = {{nullptr, 2, 1}, {pixels.data(), 0, 1}, {pixels.data(), 2, -1}};
  Pixels work;
  for (GreyRaster raster : rasters) {
    EXPECT_FALSE(TurnQuarter(raster, true, work));
    EXPECT_FALSE(TurnHalf(raster));
    EXPECT_FALSE(MirrorRows(raster));
    EXPECT_FALSE(InvertPixels(raster));
  }
  EXPECT_EQ(pixels, (Pixels{1, 2}));
}

}  // namespace
}  // namespace korla::render
