#include "driver/driver_hooks.h"

#include <gtest/gtest.h>

#include "driver/brushes.h"
#include "driver/testing/driver_fixture.h"
#include "driver/testing/rectangle_path.h"
#include "platform/gdi/engine/objects.h"

namespace korla::render {
namespace {

namespace engine = korla::gdi::engine;
using testing::DefaultDevmode;
using testing::Engine;

class DrawHooksTest : public testing::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    surface_ = Enable(DefaultDevmode());
    ASSERT_NE(surface_, nullptr);
    ASSERT_TRUE(DrvStartPage(surface_));
  }
  // A pixel of the page as it is sent: the rows no drawing reached are white.
  std::uint8_t Pixel(int x, int y) {
    const GreyRaster page = State().Page.Whole();
    return page.pixels[static_cast<std::size_t>(y) * page.width + x];
  }

  SURFOBJ* surface_ = nullptr;
};

// An 8 x 8 one-bit pattern surface whose first column is black.
struct Pattern {
  std::uint8_t bits[8 * 4] = {};
  SURFOBJ so{};
  Pattern() {
    for (int row = 0; row < 8; ++row) bits[row * 4] = 0x7F;
    so.sizlBitmap = {8, 8};
    so.pvBits = so.pvScan0 = bits;
    so.lDelta = 4;
    so.iBitmapFormat = BMF_1BPP;
    so.fjBitmap = BMF_TOPDOWN;
  }
};

TEST_F(DrawHooksTest, PatCopyBlitFillsThePageWithThePatternBrush) {
  Pattern pattern;
  engine::Brush brush(0xFFFFFFFF);
  ASSERT_TRUE(DrvRealizeBrush(&brush, surface_, &pattern.so, nullptr, nullptr, 0xFFFFFFFF));
  RECTL rect{100, 200, 164, 232};
  engine::Clip trivial;
  trivial.rclBounds = rect;
  ASSERT_TRUE(DrvBitBlt(surface_, nullptr, nullptr, &trivial, nullptr, &rect, nullptr, nullptr, &brush, nullptr, 0xF0F0));
  EXPECT_EQ(Pixel(100, 200), 0);
  EXPECT_EQ(Pixel(103, 231), 0);
  EXPECT_EQ(Pixel(104, 231), 255);
  EXPECT_EQ(Pixel(132, 210), 0);
  EXPECT_EQ(Pixel(99, 200), 255);
  EXPECT_EQ(Pixel(100, 232), 255);
}

TEST_F(DrawHooksTest, StrokedRectangleKeepsItsRightAndBottomEdgesInsideItsOwnClip) {
  engine::Path path = testing::RectanglePath(10, 10, 50, 30);
  engine::Clip clip = engine::Clip::Of({{10, 10, 50, 30}});
  engine::Brush black(0);
  LINEATTRS line{};
  ASSERT_TRUE(DrvStrokePath(surface_, &path, &clip, nullptr, &black, nullptr, &line, 0x0D0D));
  EXPECT_EQ(Pixel(30, 10), 0);
  EXPECT_EQ(Pixel(50, 20), 0);  // the right edge
  EXPECT_EQ(Pixel(30, 30), 0);  // the bottom edge
  EXPECT_EQ(Pixel(30, 20), 255);
}

TEST_F(DrawHooksTest, HooksFailWithoutDrawingOnACancelledJob) {
  Pattern pattern;
  engine::Brush brush(0xFFFFFFFF);
  device_.aborted = true;
  EXPECT_FALSE(DrvRealizeBrush(&brush, surface_, &pattern.so, nullptr, nullptr, 0xFFFFFFFF));
  RECTL rect{0, 0, 8, 8};
  engine::Clip trivial;
  trivial.rclBounds = rect;
  EXPECT_FALSE(DrvBitBlt(surface_, nullptr, nullptr, &trivial, nullptr, &rect, nullptr, nullptr, &brush, nullptr, 0xF0F0));
  EXPECT_FALSE(DrvPaint(surface_, &trivial, &brush, nullptr, 0x0D0D));
  EXPECT_EQ(Pixel(0, 0), 255);
  device_.aborted = false;
}

TEST_F(DrawHooksTest, TextDropsSimulatedBoldAndDoubleByteFlagsAndConstantAnswers) {
  engine::Font font;
  font.flFontType = FO_SIM_BOLD | FO_DBCS_FONT | 0x4;
  engine::String text;
  engine::Brush ink(0);
  DrvTextOut(surface_, &text, &font, nullptr, nullptr, nullptr, &ink, nullptr, nullptr, 0x0D0D);
  EXPECT_EQ(font.flFontType, 0x4u);
  EXPECT_EQ(DrvDitherColor(nullptr, 0, 0x808080, nullptr), static_cast<ULONG>(DCR_HALFTONE));
  EXPECT_EQ(DrvGetGlyphMode(nullptr, &font), static_cast<ULONG>(FO_GLYPHBITS));
}

}  // namespace
}  // namespace korla::render
