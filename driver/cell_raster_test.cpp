#include "driver/cell_raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korla::render {
namespace {

using Pixels = std::vector<std::uint8_t>;

TEST(CellRasterTest, CentresRowsAndColumnsInWhite) {
  const Pixels cell = {1, 2, 3, 4};  // 2 x 2
  Pixels tall(2 * 5, 0);
  ASSERT_TRUE(CentreRows(cell.data(), 2, 2, tall.data(), 5));
  EXPECT_EQ(tall, (Pixels{255, 255, 1, 2, 3, 4, 255, 255, 255, 255}));  // from row (5 - 2) / 2 = 1
  Pixels wide(5 * 2, 0);
  ASSERT_TRUE(CentreColumns(cell.data(), 2, 2, wide.data(), 5));
  EXPECT_EQ(wide, (Pixels{255, 1, 2, 255, 255, 255, 3, 4, 255, 255}));  // from column 1

  EXPECT_FALSE(CentreRows(cell.data(), 2, 2, tall.data(), 1));
  EXPECT_FALSE(CentreColumns(cell.data(), 2, 2, wide.data(), 1));
  EXPECT_FALSE(CentreRows(nullptr, 2, 2, tall.data(), 5));
  EXPECT_FALSE(CentreColumns(cell.data(), 0, 2, wide.data(), 5));
}

// The raster as text, '#' for drawn pixels.
std::string Picture(const Pixels& raster, int width) {
  std::string text;
  for (std::size_t i = 0; i < raster.size(); ++i) text += std::string(raster[i] ? "." : "#") + ((i + 1) % width ? "" : "\n");
  return text;
}

TEST(CellRasterTest, DrawsTheBorderInsideTheInset) {
  Pixels raster(8 * 7, 255);
  ASSERT_TRUE(DrawCellBorder(raster.data(), 8, 7, 1, 2, 0));
  EXPECT_EQ(Picture(raster, 8),
            "........\n"
            ".######.\n"
            ".######.\n"
            ".##..##.\n"
            ".######.\n"
            ".######.\n"
            "........\n");
}

TEST(CellRasterTest, BorderOutOfRangeDrawsNothing) {
  Pixels raster(300 * 300, 255);
  struct Case {
    int width, height, inset, lineWidth;
  };
  for (const Case c : {Case{300, 300, 101, 5}, Case{300, 300, 0, 5}, Case{300, 300, 8, 51}, Case{300, 300, 8, 0},
                       Case{20, 300, 8, 5}, Case{300, 25, 8, 5}}) {
    EXPECT_FALSE(DrawCellBorder(raster.data(), c.width, c.height, c.inset, c.lineWidth, 0));
  }
  EXPECT_EQ(raster, Pixels(300 * 300, 255));
}

}  // namespace
}  // namespace korla::render
