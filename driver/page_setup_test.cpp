#include "driver/page_setup.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/device_info.h"
#include "driver/render_devmode.h"
#include "driver/testing/devmode_builder.h"

namespace korla::render {
namespace {

using testing::DefaultDevmode;

struct Geometry {
  int paperWidth, paperLength, rasterWidth, rasterHeight, surfaceWidth, surfaceHeight;
};

struct SetupCase {
  const char* name;
  std::function<void(DriverDevmode&)> change;
  Geometry geometry;
  double scalePercent;
  std::uint32_t banding;
  ULONG logicalDpi;
};

PageSetup SetupOf(DriverDevmode record) {
  ValidateDevmodeForRender(record);
  return ReadPageSetup(record);
}

TEST(PageSetupTest, GeometryFromPaperOrientationAndScale) {
  const SetupCase cases[] = {
      {"A4 portrait", [](DriverDevmode&) {}, {4960, 7015, 4736, 6784, 4736, 6784}, 100, 0, 600},
      {"A4 landscape", [](DriverDevmode& r) { r.Public.dmOrientation = DMORIENT_LANDSCAPE; },
       {7015, 4960, 6784, 4736, 6784, 4736}, 100, 0, 600},
      {"Letter", [](DriverDevmode& r) { r.Public.dmPaperSize = DMPAPER_LETTER; },
       {5100, 6600, 4864, 6368, 4864, 6368}, 100, 0, 600},
      {"poster", [](DriverDevmode& r) { r.Private.MultipleUp = 22; },
       {4960, 7015, 9472, 13568, 4736, 6784}, 200, 1, 1200},
      {"4 up", [](DriverDevmode& r) { r.Private.MultipleUp = 4; },
       {4960, 7015, 2360, 3384, 4736, 6784}, 50, 0, 300},
      {"zoom 50", [](DriverDevmode& r) { r.Private.Zoom = 50; },
       {4960, 7015, 2368, 3392, 2368, 3392}, 50, 0, 300},
      {"zoom 150", [](DriverDevmode& r) { r.Private.Zoom = 150; },
       {4960, 7015, 7104, 10176, 4736, 6784}, 150, 1, 900},
      {"custom paper out of range",
       [](DriverDevmode& r) {
         r.Public.dmPaperSize = DMPAPER_USER;
         r.Public.dmPaperWidth = 700;
         r.Public.dmPaperLength = 5000;
       },
       {4960, 7015, 4736, 6784, 4736, 6784}, 100, 0, 600},
      {"custom paper",
       [](DriverDevmode& r) {
         r.Public.dmPaperSize = 280;
         r.Public.dmPaperWidth = 1000;
         r.Public.dmPaperLength = 1500;
       },
       {2362, 3543, 2144, 3328, 2144, 3328}, 100, 0, 600},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = DefaultDevmode();
    c.change(record);
    const PageSetup setup = SetupOf(record);
    EXPECT_EQ(setup.PaperWidthPx, c.geometry.paperWidth);
    EXPECT_EQ(setup.PaperLengthPx, c.geometry.paperLength);
    EXPECT_EQ(setup.RasterWidth, c.geometry.rasterWidth);
    EXPECT_EQ(setup.RasterHeight, c.geometry.rasterHeight);
    EXPECT_EQ(setup.SurfaceWidth, c.geometry.surfaceWidth);
    EXPECT_EQ(setup.SurfaceHeight, c.geometry.surfaceHeight);
    EXPECT_EQ(setup.SheetWidth, c.geometry.surfaceWidth);
    EXPECT_EQ(setup.SheetHeight, c.geometry.surfaceHeight);
    EXPECT_DOUBLE_EQ(setup.ScalePercent, c.scalePercent);
    EXPECT_EQ(setup.Banding, c.banding);
    EXPECT_EQ(LogicalDpi(setup), c.logicalDpi);
  }
}

TEST(PageSetupTest, TwoUpCellOnPortraitA4) {
  DriverDevmode record = DefaultDevmode();
  record.Private.MultipleUp = 2;
  const PageSetup setup = SetupOf(record);
  EXPECT_EQ(setup.TwoUpFit, 1u);
  EXPECT_NEAR(setup.ScalePercent, 3291.0 / 4724 * 100, 1e-9);
  EXPECT_EQ(setup.RasterWidth, 3288);
  EXPECT_EQ(setup.RasterHeight, 4720);
  EXPECT_EQ(setup.SurfaceWidth, 4736);
  EXPECT_EQ(setup.SurfaceHeight, 6784);
}

TEST(PageSetupTest, FitTwoUpCoversEachShapeOfSheet) {
  struct FitCase {
    int width, height, cell;
    std::uint32_t fit;
  };
  const FitCase cases[] = {
      {4724, 6779, 3291, 1},  // portrait, the cell width fits half the height
      {1000, 1100, 550, 2},   // nearly square portrait: half the height
      {6779, 4724, 4724, 4},  // landscape: the full height
      {1100, 1000, 605, 3},   // nearly square landscape: w x w / 2h
  };
  for (const FitCase& c : cases) {
    const TwoUpCell cell = FitTwoUp(c.width, c.height);
    EXPECT_EQ(cell.width, c.cell) << c.width << " x " << c.height;
    EXPECT_EQ(cell.fit, c.fit) << c.width << " x " << c.height;
  }
}

TEST(PageSetupTest, ValuesReadFromTheDevmode) {
  struct ValueCase {
    const char* name;
    std::function<void(DriverDevmode&)> change;
    std::function<void(const PageSetup&)> check;
  };
  const ValueCase cases[] = {
      {"envelope feeds by hand", [](DriverDevmode& r) { r.Public.dmPaperSize = 20; r.Public.dmDefaultSource = DMBIN_AUTO; },
       [](const PageSetup& s) { EXPECT_EQ(s.PaperSource, 1); EXPECT_EQ(s.PrinterPaperCode, 9); }},
      {"upper tray", [](DriverDevmode& r) { r.Public.dmDefaultSource = DMBIN_UPPER; },
       [](const PageSetup& s) { EXPECT_EQ(s.PaperSource, 2); }},
      {"thickness 4 saving toner", [](DriverDevmode& r) { r.Private.Thickness = 4; r.Private.TonerSavingMode = 1; },
       [](const PageSetup& s) { EXPECT_EQ(s.DensityCode, 1); }},
      {"thickness 2", [](DriverDevmode& r) { r.Private.Thickness = 2; r.Private.TonerSavingMode = 0; },
       [](const PageSetup& s) { EXPECT_EQ(s.DensityCode, 4); }},
      {"thickness 9 repaired to 2", [](DriverDevmode& r) { r.Private.Thickness = 9; r.Private.TonerSavingMode = 0; },
       [](const PageSetup& s) { EXPECT_EQ(s.DensityCode, 4); }},
      {"page order 7 in 2 up", [](DriverDevmode& r) { r.Private.PageOrder = 7; r.Private.MultipleUp = 2; },
       [](const PageSetup& s) { EXPECT_EQ(s.PageOrderCode, 1u); }},
      {"page order 7 in 4 up", [](DriverDevmode& r) { r.Private.PageOrder = 7; r.Private.MultipleUp = 4; },
       [](const PageSetup& s) { EXPECT_EQ(s.PageOrderCode, 3u); }},
      {"page order 5", [](DriverDevmode& r) { r.Private.PageOrder = 5; r.Private.MultipleUp = 9; },
       [](const PageSetup& s) { EXPECT_EQ(s.PageOrderCode, 6u); }},
      {"page order 1 in 2 up", [](DriverDevmode& r) { r.Private.PageOrder = 1; r.Private.MultipleUp = 2; },
       [](const PageSetup& s) { EXPECT_EQ(s.PageOrderCode, 2u); }},
      // An order of two pages would leave two cells of four off the sheet.
      {"two-page order in 4 up", [](DriverDevmode& r) { r.Private.PageOrder = 0; r.Private.MultipleUp = 4; },
       [](const PageSetup& s) { EXPECT_EQ(s.PageOrderCode, 3u); }},
      {"four-page order in 2 up", [](DriverDevmode& r) { r.Private.PageOrder = 4; r.Private.MultipleUp = 2; },
       [](const PageSetup& s) { EXPECT_EQ(s.PageOrderCode, 1u); }},
      {"A5 fed the other way", [](DriverDevmode& r) { r.Public.dmPaperSize = DMPAPER_A5; r.Private.FeedOrient = 2; },
       [](const PageSetup& s) { EXPECT_EQ(s.PrinterPaperCode, 18); EXPECT_EQ(s.FeedOrientation, 2); }},
      {"A5", [](DriverDevmode& r) { r.Public.dmPaperSize = DMPAPER_A5; },
       [](const PageSetup& s) { EXPECT_EQ(s.PrinterPaperCode, 11); }},
      {"1200 mode", [](DriverDevmode& r) { r.Public.dmPrintQuality = 1200; },
       [](const PageSetup& s) { EXPECT_EQ(s.PrintQuality, 1200); }},
      {"effects", [](DriverDevmode& r) { r.Private.Negative = 1; r.Private.Mirror = 1; r.Private.Rotate180 = 1; },
       [](const PageSetup& s) { EXPECT_EQ(s.Effects, 2u | 4u | 8u); }},
      {"copies and collation",
       [](DriverDevmode& r) { r.Public.dmCopies = 3; r.Public.dmCollate = DMCOLLATE_TRUE; },
       [](const PageSetup& s) { EXPECT_EQ(s.Copies, 3); EXPECT_EQ(s.Collate, 1u); }},
      {"copies 0", [](DriverDevmode& r) { r.Public.dmCopies = 0; },
       [](const PageSetup& s) { EXPECT_EQ(s.Copies, 1); }},
      {"long-edge duplex", [](DriverDevmode& r) { r.Public.dmDuplex = DMDUP_VERTICAL; },
       [](const PageSetup& s) { EXPECT_EQ(s.ManualDuplexMode, 2); }},
      {"short-edge duplex", [](DriverDevmode& r) { r.Public.dmDuplex = DMDUP_HORIZONTAL; },
       [](const PageSetup& s) { EXPECT_EQ(s.ManualDuplexMode, 1); }},
      {"dmScale out of range", [](DriverDevmode& r) { r.Public.dmScale = 0; },
       [](const PageSetup& s) { EXPECT_EQ(s.DmScale, 100); EXPECT_EQ(LogicalDpi(s), 600u); }},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = DefaultDevmode();
    c.change(record);
    c.check(SetupOf(record));
  }
}

// The user interface writes a scale into both dmScale and the private zoom;
// the job prints at that scale, not at its square.
TEST(PageSetupTest, ScaleAppliesOnce) {
  struct ScaleCase {
    short dmScale, zoom;
    ULONG dpi;
  };
  const ScaleCase cases[] = {{50, 50, 300}, {200, 200, 1200}, {50, 100, 300}, {100, 50, 300}};
  for (const ScaleCase& c : cases) {
    DriverDevmode record = DefaultDevmode();
    record.Public.dmScale = c.dmScale;
    record.Private.Zoom = c.zoom;
    EXPECT_EQ(LogicalDpi(SetupOf(record)), c.dpi) << c.dmScale << " " << c.zoom;
  }
}

TEST(PageSetupTest, GdiInfoOfA4) {
  const GDIINFO info = MakeGdiInfo(SetupOf(DefaultDevmode()));
  EXPECT_EQ(info.ulVersion, 0x500u);
  EXPECT_EQ(info.ulTechnology, ULONG{DT_RASPRINTER});
  EXPECT_EQ(info.ulHorzRes, 4736u);
  EXPECT_EQ(info.ulVertRes, 6784u);
  EXPECT_EQ(info.ulHorzSize, 200u);  // 4736 x 25.4 / 600
  EXPECT_EQ(info.ulVertSize, 287u);
  EXPECT_EQ(info.ulLogPixelsX, 600u);
  EXPECT_EQ(info.ulAspectXY, 848u);
  EXPECT_EQ(info.denStyleStep, 24);
  EXPECT_EQ(info.szlPhysSize.cx, 4960);
  EXPECT_EQ(info.szlPhysSize.cy, 7015);
  EXPECT_EQ(info.ptlPhysOffset.x, 112);
  EXPECT_EQ(info.ptlPhysOffset.y, 115);
  EXPECT_EQ(info.ulHTOutputFormat, ULONG{HT_FORMAT_8BPP});
  EXPECT_EQ(info.cBitsPixel, 8u);
}

}  // namespace
}  // namespace korla::render
