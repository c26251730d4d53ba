#include "driver/nup.h"

#include <gtest/gtest.h>

#include <vector>

#include "driver/testing/sheet_stream.h"
#include "platform/kernel/files.h"
#include "platform/testing/temp_machine.h"

namespace korla::render {
namespace {

using Pixels = std::vector<std::uint8_t>;

class NUpTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override { ASSERT_TRUE(cells_.Create()); }

  // Stores a page of `width` x `height` pixels all of `value`.
  bool Store(int width, int height, std::uint8_t value, const NUpLayout& layout, int& sheetWidth, int& sheetHeight) {
    page_.assign(static_cast<std::size_t>(width) * height, value);
    GreyRaster raster{page_.data(), width, height};
    return cells_.StoreCell(raster, layout, sheetWidth, sheetHeight);
  }

  // The sheet of one-pixel cells with values 1..pages, for reading an order off.
  Pixels OnePixelSheet(int pages, NUpLayout layout) {
    const int side = CellsPerLine(layout.pagesPerSheet);
    int width = side, height = side;
    for (int page = 1; page <= pages; ++page) EXPECT_TRUE(Store(1, 1, static_cast<std::uint8_t>(page), layout, width, height));
    Pixels sheet(static_cast<std::size_t>(side) * side, 255);
    EXPECT_TRUE(cells_.ComposeSheet(layout, {sheet.data(), side, side}));
    return sheet;
  }

  CellStore cells_;
  Pixels page_;
};

TEST_F(NUpTest, OrdersPlaceTheCellsAsTheirTablesSay) {
  struct Case {
    int pagesPerSheet;
    std::uint32_t code;
    std::uint32_t orientation;
    int pages;
    Pixels sheet;  // page numbers, rows from the top; 255 white
  };
  const Case cases[] = {
      {4, 3, 1, 4, {1, 2, 3, 4}},
      {4, 4, 1, 4, {1, 3, 2, 4}},
      {4, 5, 1, 4, {2, 1, 4, 3}},
      {4, 6, 1, 4, {3, 1, 4, 2}},
      {4, 3, 2, 4, {2, 4, 1, 3}},
      {4, 3, 1, 1, {1, 255, 255, 255}},  // a partly filled sheet keeps white slots
      {9, 3, 1, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {9, 4, 1, 9, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
      {9, 5, 1, 9, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
      {9, 6, 1, 9, {7, 4, 1, 8, 5, 2, 9, 6, 3}},
      {9, 6, 2, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    NUpLayout layout;
    layout.pagesPerSheet = c.pagesPerSheet;
    layout.pageOrderCode = c.code;
    layout.orientation = c.orientation;
    EXPECT_EQ(OnePixelSheet(c.pages, layout), c.sheet) << c.pagesPerSheet << "-up, code " << c.code;
    EXPECT_EQ(cells_.CellCount(), 0);
  }
}

TEST_F(NUpTest, FourUpSheetCarriesEachPageInItsCellOnTheDecodedPage) {
  // Page k of 64 x 80 pixels is black in its top k x 10 rows; the sheet is 128 x 160.
  NUpLayout layout;
  layout.surfaceWidth = 128;
  layout.surfaceHeight = 160;
  int width = 128, height = 160;
  for (int k = 1; k <= 4; ++k) {
    page_.assign(64 * 80, 255);
    std::fill_n(page_.begin(), 64 * 10 * k, 0);
    GreyRaster raster{page_.data(), 64, 80};
    ASSERT_TRUE(cells_.StoreCell(raster, layout, width, height));
    EXPECT_EQ(cells_.SheetDue(4, false), k == 4);
  }
  Pixels sheet(128 * 160, 255);
  ASSERT_TRUE(cells_.ComposeSheet(layout, {sheet.data(), width, height}));
  const auto pages = testing::PrintSheets({{sheet.data(), width, height}});
  ASSERT_EQ(pages.size(), 1u);
  const int cellX[] = {0, 64, 0, 64}, cellY[] = {0, 0, 80, 80};
  for (int k = 1; k <= 4; ++k) {
    const int x = cellX[k - 1] + 32, y = cellY[k - 1];
    EXPECT_TRUE(testing::Black(pages[0], x, y + 10 * k - 1)) << "page " << k;
    EXPECT_FALSE(testing::Black(pages[0], x, y + 10 * k)) << "page " << k;
  }
}

TEST_F(NUpTest, TwoUpTurnsEachPageAndPutsTheFirstBelow) {
  // A4-like proportions: pages 40 x 56 on a sheet 56 x 80, fit 1, code 1.
  NUpLayout layout;
  layout.pagesPerSheet = 2;
  layout.pageOrderCode = 1;
  layout.twoUpFit = 1;
  int width = 56, height = 80;
  for (const std::uint8_t value : {std::uint8_t{10}, std::uint8_t{20}}) {
    page_.assign(40 * 56, value);
    page_[0] = 0;  // the page's top-left pixel
    GreyRaster raster{page_.data(), 40, 56};
    ASSERT_TRUE(cells_.StoreCell(raster, layout, width, height));
    EXPECT_EQ(raster.width, 56);  // turned a quarter
  }
  Pixels sheet(56 * 80, 255);
  ASSERT_TRUE(cells_.ComposeSheet(layout, {sheet.data(), 56, 80}));
  // Each cell is 56 x 40: the turned page; the top-left pixel went to the bottom-left corner.
  EXPECT_EQ(sheet[0], 20);                // the second page on top
  EXPECT_EQ(sheet[39 * 56], 0);           // its top-left pixel, turned counter-clockwise
  EXPECT_EQ(sheet[40 * 56 + 1], 10);      // the first page in the lower half
  EXPECT_EQ(sheet[79 * 56], 0);
}

TEST_F(NUpTest, TwoUpFitsGiveTheirCellShapesAndSheets) {
  // A 40 x 24 page; the portrait surface is 56 x 80, the landscape sheet 80 x 56.
  struct Case {
    std::uint32_t fit;
    std::uint32_t rowBytes, rows;
    int sheetWidth, sheetHeight;
  };
  const Case cases[] = {
      {1, 24, 40, 56, 80},  // turned, centred in half the sheet's height
      {2, 56, 40, 56, 80},  // turned, centred across the sheet's width
      {3, 80, 24, 80, 56},  // as drawn, centred across the landscape sheet
      {4, 40, 28, 80, 56},  // as drawn, centred in half the landscape sheet's height
  };
  NUpLayout layout;
  layout.pagesPerSheet = 2;
  layout.surfaceWidth = 56;
  layout.surfaceHeight = 80;
  for (const Case& c : cases) {
    layout.twoUpFit = c.fit;
    int width = 56, height = 80;
    ASSERT_TRUE(Store(40, 24, 0, layout, width, height)) << c.fit;
    const NUpCell& cell = cells_.Cells()[static_cast<std::size_t>(cells_.CellCount() - 1)];
    EXPECT_EQ(cell.RowBytes, c.rowBytes) << c.fit;
    EXPECT_EQ(cell.Rows, c.rows) << c.fit;
    EXPECT_EQ(width, c.sheetWidth) << c.fit;
    EXPECT_EQ(height, c.sheetHeight) << c.fit;
  }
  int width = 56, height = 80;
  EXPECT_FALSE(Store(40, 56, 0, layout, width, height));  // 56 lines do not fit in 28
}

TEST_F(NUpTest, BordersFrameEachCell) {
  NUpLayout layout;
  layout.drawBorders = true;
  int width = 80, height = 80;
  ASSERT_TRUE(Store(40, 40, 255, layout, width, height));
  Pixels sheet(80 * 80, 255);
  ASSERT_TRUE(cells_.ComposeSheet(layout, {sheet.data(), 80, 80}));
  EXPECT_EQ(sheet[7 * 80 + 20], 255);
  EXPECT_EQ(sheet[8 * 80 + 20], 0);
  EXPECT_EQ(sheet[12 * 80 + 20], 0);
  EXPECT_EQ(sheet[13 * 80 + 20], 255);
  EXPECT_EQ(sheet[20 * 80 + 8], 0);
  EXPECT_EQ(sheet[20 * 80 + 31], 0);  // the right edge, 8 inside column 39
}

TEST_F(NUpTest, CellsLargerThanTheSheetAreCutNeverWrittenPast) {
  // Mixed sizes, each wider and taller than its share of the sheet.
  NUpLayout layout;
  int width = 30, height = 30;
  ASSERT_TRUE(Store(50, 20, 0, layout, width, height));
  ASSERT_TRUE(Store(10, 70, 1, layout, width, height));
  ASSERT_TRUE(Store(40, 40, 2, layout, width, height));
  ASSERT_TRUE(Store(25, 25, 3, layout, width, height));
  std::vector<std::uint8_t> sheet(30 * 30, 255);
  ASSERT_TRUE(cells_.ComposeSheet(layout, {sheet.data(), 30, 30}));
  EXPECT_EQ(sheet[0], 0);
  EXPECT_EQ(sheet[29 * 30 + 29], 2);  // the lower band: cell 2 fills it, cell 3 is cut away
}

TEST_F(NUpTest, FailuresKeepTheCells) {
  NUpLayout layout;
  layout.pageOrderCode = 7;
  int width = 2, height = 2;
  ASSERT_TRUE(Store(1, 1, 0, layout, width, height));
  Pixels sheet(4, 255);
  EXPECT_FALSE(cells_.ComposeSheet(layout, {sheet.data(), 2, 2}));
  EXPECT_EQ(cells_.CellCount(), 1);
  for (int cell = 1; cell < kMaxCells; ++cell) ASSERT_TRUE(Store(1, 1, 0, layout, width, height));
  EXPECT_FALSE(Store(1, 1, 0, layout, width, height));  // a tenth cell has no record
  EXPECT_EQ(cells_.CellCount(), kMaxCells);
  // Removing the store deletes the cell file; nothing can be stored after it.
  const std::u16string path = cells_.path();
  cells_.Remove();
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(Store(1, 1, 0, layout, width, height));  // no cell file
}

}  // namespace
}  // namespace korla::render
