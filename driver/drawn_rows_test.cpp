#include "driver/drawn_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korla::render {
namespace {

constexpr int kWidth = 16, kHeight = 6;

// A page buffer left black all over by the page before.
struct Buffer {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  DrawnRows rows;
  Buffer() {
    rows.Reset(kWidth, kHeight);
    rows.Settle(pixels.data());
    std::fill(pixels.begin(), pixels.end(), 0);
    rows.NextPage();
  }
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
  // One row as text: '#' black, '.' white, 'x' anything else.
  std::string Row(int y) {
    std::string row;
    for (int x = 0; x < kWidth; ++x) row += at(x, y) == 0 ? '#' : at(x, y) == 255 ? '.' : 'x';
    return row;
  }
};

// Rows a drawing reaches are made white for it, except what it overwrites;
// rows it does not reach are left as they are, unread and unwritten.
TEST(DrawnRowsTest, ADrawingWhitensOnlyTheRowsItReaches) {
  struct Case {
    const char* name;
    RECTL area;
    bool overwrites;
    std::vector<std::string> rows;  // after the drawing, before it writes
    std::vector<std::uint8_t> reached;
  };
  const Case cases[] = {
      {"blend", {4, 1, 8, 3}, false,
       {"################", "................", "................", "################", "################",
        "################"},
       {0, 1, 1, 0, 0, 0}},
      {"overwrite", {4, 1, 8, 3}, true,
       {"################", "....####........", "....####........", "################", "################",
        "################"},
       {0, 1, 1, 0, 0, 0}},
      {"clipped to the page", {-5, 4, 40, 9}, false,
       {"################", "################", "################", "################", "................",
        "................"},
       {0, 0, 0, 0, 1, 1}},
      {"empty", {6, 2, 6, 5}, false,
       {"################", "################", "################", "################", "################",
        "################"},
       {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer buffer;
    buffer.rows.BeforeDrawing(buffer.pixels.data(), c.area, c.overwrites);
    for (int y = 0; y < kHeight; ++y) EXPECT_EQ(buffer.Row(y), c.rows[y]) << "row " << y;
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.rows.Reached().begin(), buffer.rows.Reached().end()), c.reached);
  }
}

// Once a row is made white, only the columns a page drew in are whitened
// again on the next page: what lies outside them is never touched.
TEST(DrawnRowsTest, ARowIsWhitenedAgainOnlyWhereAPageDrew) {
  Buffer buffer;
  buffer.rows.BeforeDrawing(buffer.pixels.data(), {4, 1, 8, 2}, false);
  buffer.at(5, 1) = 0;
  buffer.rows.BeforeDrawing(buffer.pixels.data(), {10, 1, 12, 2}, false);
  buffer.at(11, 1) = 0;
  buffer.rows.NextPage();
  // A mark no page drew, outside the columns where ink may be.
  buffer.at(14, 1) = 7;
  buffer.rows.BeforeDrawing(buffer.pixels.data(), {0, 1, 2, 2}, false);
  EXPECT_EQ(buffer.Row(1), "..............x.");
}

// Settling makes the unreached rows white and leaves the reached ones; the
// next page must then whiten every row it reaches across its width.
TEST(DrawnRowsTest, SettlingMakesThePageWhole) {
  Buffer buffer;
  buffer.rows.BeforeDrawing(buffer.pixels.data(), {4, 1, 8, 2}, false);
  buffer.at(5, 1) = 0;
  buffer.rows.Settle(buffer.pixels.data());
  EXPECT_EQ(buffer.Row(0), "................");
  EXPECT_EQ(buffer.Row(1), ".....#..........");
  EXPECT_EQ(buffer.Row(5), "................");
  buffer.at(0, 1) = 0;  // anything may write anywhere once settled
  buffer.rows.NextPage();
  buffer.rows.BeforeDrawing(buffer.pixels.data(), {8, 1, 9, 2}, false);
  EXPECT_EQ(buffer.Row(1), "................");
}

}  // namespace
}  // namespace korla::render
