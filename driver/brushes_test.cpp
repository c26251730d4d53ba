#include "driver/brushes.h"

#include <gtest/gtest.h>

#include <vector>

namespace korla::render {
namespace {

bool White(const BrushTile& tile, int row, int column) { return tile[row * 4 + column / 8] & (0x80 >> (column % 8)); }

// Brush memory of the size the engine would allocate for the pattern.
std::vector<std::uint8_t> Realize(const BrushPattern& pattern, std::uint32_t hatch,
                                  std::span<const std::uint32_t> palette = {}) {
  const std::size_t bytes = RealizedBrushBytes(pattern);
  std::vector<std::uint8_t> memory(bytes ? bytes : kRealizedBrushPatternOffset);
  RealizeBrush(memory.data(), pattern, hatch, palette);
  return memory;
}

const RealizedBrush& Brush(const std::vector<std::uint8_t>& memory) {
  return *reinterpret_cast<const RealizedBrush*>(memory.data());
}

BrushTile TileOf(const std::vector<std::uint8_t>& memory) {
  BrushTile tile;
  std::copy_n(Brush(memory).tile, tile.size(), tile.begin());
  return tile;
}

TEST(BrushesTest, CrossHatchHasBlackLinesAtRowsAndColumns8And24) {
  const BrushTile tile = HatchTile(4);
  for (int i = 0; i < kTileSide; ++i) {
    for (int j = 0; j < kTileSide; ++j) {
      const bool line = i == 8 || i == 24 || j == 8 || j == 24;
      ASSERT_EQ(White(tile, i, j), !line) << i << "," << j;
    }
  }
}

TEST(BrushesTest, PatternsAreClassifiedByTheirFirstBytes) {
  const std::array<std::uint8_t, 8> dense = {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF};
  EXPECT_EQ(ClassifyPattern(dense), 256);
  EXPECT_EQ(ClassifyPattern({0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}), 258);
  EXPECT_EQ(ClassifyPattern({}), 7);
}

TEST(BrushesTest, GreyTilesFollowTheThresholds) {
  EXPECT_EQ(BuildGreyTile(0), BrushTile{});      // every threshold is above 0: all black
  BrushTile white;
  white.fill(0xFF);
  EXPECT_EQ(BuildGreyTile(255), white);
  const BrushTile mid = BuildGreyTile(28);
  EXPECT_TRUE(White(mid, 0, 0));    // threshold 28
  EXPECT_FALSE(White(mid, 0, 1));   // threshold 93
  EXPECT_TRUE(White(mid, 16, 16));  // repeated down and across
}

TEST(BrushesTest, PatternBrushIsTheFirstBytesDoubledAndColouredByItsPalette) {
  std::uint8_t bits[8 * 4] = {};
  for (int row = 0; row < 8; ++row) bits[row * 4] = row % 2 ? 0xFF : 0x0F;
  const BrushPattern pattern{8, 8, kPattern1Bpp, 0, 4, bits};
  const std::uint32_t blackWhite[] = {0x000000, 0xFFFFFF};
  const BrushTile plain = TileOf(Realize(pattern, 0xFFFFFFFF, blackWhite));
  EXPECT_FALSE(White(plain, 0, 7));  // 0x0F: the left half black, doubled to 8 pixels
  EXPECT_TRUE(White(plain, 1, 8));
  EXPECT_TRUE(White(plain, 2, 0));   // row 1 (0xFF) doubled down into rows 2, 3
  EXPECT_FALSE(White(plain, 4, 0));
  // Two whites: the whole tile turns white.
  const std::uint32_t whites[] = {0xFFFFFF, 0xFFFFFF};
  BrushTile white;
  white.fill(0xFF);
  EXPECT_EQ(TileOf(Realize(pattern, 0xFFFFFFFF, whites)), white);
}

TEST(BrushesTest, ShortTallWideAndOddPatternsStayInsideTheirMemory) {
  // Fewer than 8 rows repeat; a 32-bit pattern's rows are 32 bytes; a one-colour palette leaves the tile.
  std::vector<std::uint8_t> rows(3 * 4, 0xF0);
  const std::uint32_t oneColour[] = {0x808080};
  const auto shortBrush = Realize({8, 3, kPattern1Bpp, 0, 4, rows.data()}, 0xFFFFFFFF, oneColour);
  EXPECT_TRUE(White(TileOf(shortBrush), 14, 0));  // pattern row 7 = row 1
  std::vector<std::uint8_t> wide(8 * 32, 0xAB);
  const BrushPattern deep{8, 8, kPattern32Bpp, 0, 32, wide.data()};
  EXPECT_EQ(RealizedBrushBytes(deep), kRealizedBrushPatternOffset + 8 * 32);
  const auto deepBrush = Realize(deep, 0xFFFFFFFF);
  EXPECT_EQ(deepBrush.back(), 0xAB);
  // A bottom-up pattern: the first row is the last in memory.
  std::vector<std::uint8_t> upward(8 * 4, 0);
  upward[7 * 4] = 0x55;
  const auto upBrush = Realize({8, 8, kPattern1Bpp, 0, -4, upward.data() + 7 * 4}, 0xFFFFFFFF);
  EXPECT_EQ(Brush(upBrush).pattern()[0], 0x55);
  EXPECT_EQ(RealizedBrushBytes({7, 8, kPattern1Bpp, 0, 4, rows.data()}), 0u);
  EXPECT_EQ(RealizedBrushBytes({8, 0, kPattern1Bpp, 0, 4, rows.data()}), 0u);
}

TEST(BrushesTest, FastFillEnlargesThePatternFourTimesFromTheRectanglesCorner) {
  std::uint8_t bits[8 * 4] = {};
  for (int row = 0; row < 8; ++row) bits[row * 4] = 0x7F;  // column 0 black
  const auto memory = Realize({8, 8, kPattern1Bpp, 0, 4, bits}, 0xFFFFFFFF);
  std::vector<std::uint8_t> page(100 * 60, 128);
  const GreyRaster bitmap{page.data(), 100, 60};
  ASSERT_TRUE(FillWithPattern(Brush(memory), bitmap, 10, 5, 120, 70));  // cut to the bitmap
  EXPECT_EQ(page[5 * 100 + 9], 128);
  for (const int x : {10, 13, 42, 45}) EXPECT_EQ(page[5 * 100 + x], 0) << x;
  for (const int x : {14, 41, 46, 99}) EXPECT_EQ(page[59 * 100 + x], 255) << x;
  EXPECT_EQ(page[4 * 100 + 10], 128);

  const auto hatch = Realize({}, 4);
  EXPECT_FALSE(FillWithPattern(Brush(hatch), bitmap, 0, 0, 10, 10));
}

}  // namespace
}  // namespace korla::render
