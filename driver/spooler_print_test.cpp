// The rendering DLL as a printer's graphics driver on the platform's spooler:
// documents drawn through CreateDCW reach the printer's port as the printer
// stream, with the DEVMODE given or, without one, the printer's default.
#include <gtest/gtest.h>

#include "driver/stream_format.h"
#include "driver/testing/devmode_builder.h"
#include "driver/testing/spooled_printer.h"

namespace korla::render {
namespace {

using SpoolerPrintTest = testing::SpooledPrinterTest;

// One page with a black bar of 64 x 2 pixels at the top left.
void DrawBar(HDC dc, int) { EXPECT_TRUE(PatBlt(dc, 0, 0, 64, 2, BLACKNESS)); }

TEST_F(SpoolerPrintTest, DocumentReachesThePortAsThePrinterStream) {
  DriverDevmode record = testing::DefaultDevmode();
  record.Public.dmPaperSize = 70;  // A6
  const stream_reader::StreamContents contents = Print(&record.Public, 1, DrawBar);
  ASSERT_EQ(contents.pages.size(), 1u);
  const stream_reader::StreamPage& page = contents.pages[0];
  EXPECT_EQ(page.Item(ITEM_PAPER_CODE), 70u);
  const std::size_t rowBytes = page.dotsAcross / 8;
  EXPECT_EQ(page.bits[0], 0xFF);
  EXPECT_EQ(page.bits[rowBytes + 7], 0xFF);
  EXPECT_EQ(page.bits[8], 0);
  EXPECT_EQ(page.bits[2 * rowBytes], 0);
}

// The default's private part belongs to another driver: the page prints on this driver's defaults.
TEST_F(SpoolerPrintTest, WithoutDevmodeThePrintersDefaultIsTaken) {
  const stream_reader::StreamContents contents = Print(nullptr, 1, DrawBar);
  ASSERT_EQ(contents.pages.size(), 1u);
  EXPECT_EQ(contents.pages[0].dotsAcross, 4736u);
  EXPECT_EQ(contents.pages[0].Item(ITEM_PAPER_CODE), 9u);
  EXPECT_EQ(contents.pages[0].Item(ITEM_DENSITY), 2u);  // the private defaults' thickness
}

}  // namespace
}  // namespace korla::render
