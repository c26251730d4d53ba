// The text watermark, its font made for an information context of the
// spooled printer whose graphics driver is the rendering DLL: its place, its
// size at the job's resolution, its grey on the page, and the page left as
// drawn when the printer cannot be asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "driver/page_setup.h"
#include "driver/testing/devmode_builder.h"
#include "driver/testing/ink_box.h"
#include "driver/testing/spooled_printer.h"
#include "driver/watermark.h"

namespace korla::render {
namespace {

using Pixels = std::vector<std::uint8_t>;
using testing::InkBoxOf;

constexpr int kWidth = 400;
constexpr int kHeight = 480;

Watermark TextMark() {
  Watermark mark;
  mark.Kind = kWatermarkText;
  mark.Text = u"WW";
  mark.FaceName = u"Arial";
  mark.FontSize = 4;  // about 32 pixels high at 600 dpi
  mark.Darkness = 90;
  return mark;
}

class WatermarkTextTest : public testing::SpooledPrinterTest {
 protected:
  void SetUp() override {
    SpooledPrinterTest::SetUp();
    std::u16string name(testing::kSpooledPrinter);
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    page_.assign(kWidth * kHeight, 255);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    SpooledPrinterTest::TearDown();
  }
  // The page as the renderer hands it over, for a job of `record`.
  WatermarkPage Page(const DriverDevmode& record, double scalePercent = 100) {
    WatermarkPage page{{page_.data(), kWidth, kHeight}, scalePercent};
    page.printer = printer_;
    page.devmode = &record.Public;
    return page;
  }

  HANDLE printer_ = nullptr;
  Pixels page_;
  const DriverDevmode plain_ = testing::DefaultDevmode();
};

TEST_F(WatermarkTextTest, TextIsCentredOrPlacedAndTakesTheDarknessGreyOnWhite) {
  Pixels raster;
  ASSERT_TRUE(RenderTextWatermark(TextMark(), Page(plain_), raster));
  const testing::InkBox centred = InkBoxOf(raster, kWidth);
  ASSERT_FALSE(centred.empty());
  EXPECT_NEAR(centred.centreX(), kWidth / 2, 6);
  EXPECT_NEAR(centred.centreY(), kHeight / 2, 10);
  EXPECT_NEAR(centred.height(), 22, 4);  // the capitals of a font 32 pixels high

  Watermark placed = TextMark();
  placed.Placed = true;
  placed.PosX = 25;
  placed.PosY = 75;
  ASSERT_TRUE(RenderTextWatermark(placed, Page(plain_), raster));
  const testing::InkBox box = InkBoxOf(raster, kWidth);
  EXPECT_NEAR(box.centreX(), kWidth / 4, 6);
  EXPECT_NEAR(box.centreY(), kHeight * 3 / 4, 10);

  // Merged: white under the text becomes the darkness grey, black stays black.
  page_[static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2] = 0;
  ASSERT_TRUE(ApplyWatermark(TextMark(), Page(plain_)));
  EXPECT_EQ(page_[static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2], 0);
  int darkened = 0;
  for (const std::uint8_t q : page_) {
    if (q == 0 || q == 255) continue;
    EXPECT_EQ(q, 25);  // (100 - 90) x 255 / 100
    ++darkened;
  }
  EXPECT_GT(darkened, 100);
}

// The printer's pixels an inch for the job carry its scale once: half on a
// 4-up cell, twice on a poster's enlarged page.
TEST_F(WatermarkTextTest, TextSizeFollowsTheScaleOfTheJob) {
  // A quarter of the way across and down, where the first band of a poster shows it whole.
  Watermark mark = TextMark();
  mark.Placed = true;
  mark.PosX = mark.PosY = 25;
  Pixels raster;
  ASSERT_TRUE(RenderTextWatermark(mark, Page(plain_), raster));
  const int plainHeight = InkBoxOf(raster, kWidth).height();
  ASSERT_GT(plainHeight, 0);

  struct Case {
    const char* name;
    short multipleUp;
    double scalePercent;
    double ratio;
  };
  const Case cases[] = {{"4-up", 4, 50, 0.5}, {"poster", kPosterMultipleUp, 200, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = plain_;
    record.Private.MultipleUp = c.multipleUp;
    ASSERT_TRUE(RenderTextWatermark(mark, Page(record, c.scalePercent), raster));
    EXPECT_NEAR(InkBoxOf(raster, kWidth).height(), plainHeight * c.ratio, plainHeight * c.ratio / 5);
  }
}

TEST_F(WatermarkTextTest, TextOnAPosterShowsOnceAcrossTheInnerCornersOfItsBands) {
  // A 200 % poster: the centred text of the enlarged page lies at each band's inner corner.
  DriverDevmode poster = plain_;
  poster.Private.MultipleUp = kPosterMultipleUp;
  Pixels raster;
  WatermarkPage topLeft = Page(poster, 200);
  ASSERT_TRUE(RenderTextWatermark(TextMark(), topLeft, raster));
  testing::InkBox box = InkBoxOf(raster, kWidth);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.right, kWidth - 8);  // up to the gap between the letters at the corner
  EXPECT_EQ(box.bottom, kHeight - 1);
  WatermarkPage bottomRight = topLeft;
  bottomRight.bandX = kWidth;
  bottomRight.bandY = kHeight;
  ASSERT_TRUE(RenderTextWatermark(TextMark(), bottomRight, raster));
  box = InkBoxOf(raster, kWidth);
  ASSERT_FALSE(box.empty());
  EXPECT_LE(box.left, 8);
  EXPECT_EQ(box.top, 0);
}

// Without the printer's name or an information context of it there is no
// font: the page goes without watermark.
TEST_F(WatermarkTextTest, PageStaysAsDrawnWhenThePrinterCannotBeAsked) {
  WatermarkPage nameless = Page(plain_);
  nameless.printer = nullptr;
  EXPECT_FALSE(ApplyWatermark(TextMark(), nameless));
  EXPECT_TRUE(InkBoxOf(page_, kWidth).empty());

  DWORD needed = 0;
  GetPrinterDriverW(printer_, nullptr, 2, nullptr, 0, &needed);
  std::vector<std::max_align_t> driver(needed / sizeof(std::max_align_t) + 1);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, reinterpret_cast<LPBYTE>(driver.data()), needed, &needed));
  const std::u16string graphicsDll = reinterpret_cast<const DRIVER_INFO_2W*>(driver.data())->pDriverPath;
  ASSERT_TRUE(std::filesystem::remove(machine_.Host(graphicsDll)));
  EXPECT_FALSE(ApplyWatermark(TextMark(), Page(plain_)));
  EXPECT_TRUE(InkBoxOf(page_, kWidth).empty());
}

}  // namespace
}  // namespace korla::render
