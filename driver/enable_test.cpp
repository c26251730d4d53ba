#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "driver/testing/driver_fixture.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"

namespace korla::render {
namespace {

using testing::DefaultDevmode;
using testing::DriverTest;
using testing::Engine;

TEST(EnableDriverTest, EngineVersionAndBufferSizeAreChecked) {
  DRVENABLEDATA data{};
  SetLastError(0);
  EXPECT_FALSE(DrvEnableDriver(0x1FFFF, sizeof data, &data));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_DRIVER_LEVEL});
  EXPECT_FALSE(DrvEnableDriver(0x20000, 15, &data));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});

  ASSERT_TRUE(DrvEnableDriver(0x20000, 16, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  std::vector<ULONG> indexes;
  for (ULONG i = 0; i < data.c; ++i) indexes.push_back(data.pdrvfn[i].iFunc);
  EXPECT_EQ(indexes, (std::vector<ULONG>{8,  0,  7,  1,  2,  3,  4,  31, 14, 16, 15, 12, 13, 18, 20, 19,
                                         70, 71, 68, 74, 17, 37, 23, 32, 33, 35, 34, 57, 58, 75, 24}));
  EXPECT_TRUE(std::all_of(data.pdrvfn, data.pdrvfn + data.c, [](const DRVFN& f) { return f.pfn != nullptr; }));
  EXPECT_EQ(DrvDitherColor(nullptr, 0, 0x808080, nullptr), ULONG{DCR_HALFTONE});
  EXPECT_EQ(DrvGetGlyphMode(nullptr, nullptr), ULONG{FO_GLYPHBITS});
}

TEST(EnableDriverTest, QueryDriverInfoAnswersUserMode) {
  DWORD needed = 0;
  BYTE small[3] = {};
  EXPECT_FALSE(DrvQueryDriverInfo(DRVQUERY_USERMODE, small, sizeof small, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  DWORD answer = 0;
  EXPECT_TRUE(DrvQueryDriverInfo(DRVQUERY_USERMODE, &answer, sizeof answer, &needed));
  EXPECT_EQ(answer, 1u);
  EXPECT_FALSE(DrvQueryDriverInfo(2, &answer, sizeof answer, &needed));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

using EnablePDevTest = DriverTest;

TEST_F(EnablePDevTest, DescribesTheDeviceToGdi) {
  HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3)};
  devmode_ = DefaultDevmode();
  pdev_ = DrvEnablePDEV(&devmode_.Public, nullptr, 3, patterns, sizeof caps_, reinterpret_cast<ULONG*>(&caps_),
                        sizeof devinfo_, &devinfo_, nullptr, nullptr, printer_);
  ASSERT_NE(pdev_, nullptr);
  EXPECT_EQ(caps_.ulHorzRes, 4736u);
  EXPECT_EQ(caps_.ulLogPixelsY, 600u);
  EXPECT_EQ(devinfo_.flGraphicsCaps, 0xF0008410u);
  EXPECT_EQ(devinfo_.iDitherFormat, ULONG{BMF_8BPP});
  EXPECT_EQ(devinfo_.cxDither, 8);
  EXPECT_NE(devinfo_.hpalDefault, nullptr);
  ASSERT_EQ(Engine().paletteColours.size(), 256u);
  EXPECT_EQ(Engine().paletteColours[0], 0u);
  EXPECT_EQ(Engine().paletteColours[128], 0x808080u);
  EXPECT_EQ(Engine().paletteColours[255], 0xFFFFFFu);
  EXPECT_TRUE(std::all_of(std::begin(patterns), std::end(patterns), [](HSURF p) { return p == nullptr; }));
  EXPECT_EQ(State().PrinterHandle, printer_);
}

TEST_F(EnablePDevTest, CopiesNoMoreThanGdiAsksFor) {
  std::vector<std::uint8_t> caps(sizeof(GDIINFO), 0xAB);
  std::vector<std::uint8_t> devinfo(sizeof(DEVINFO), 0xAB);
  devmode_ = DefaultDevmode();
  pdev_ = DrvEnablePDEV(&devmode_.Public, nullptr, 0, nullptr, 8, reinterpret_cast<ULONG*>(caps.data()), 4,
                        reinterpret_cast<DEVINFO*>(devinfo.data()), nullptr, nullptr, printer_);
  ASSERT_NE(pdev_, nullptr);
  EXPECT_EQ(caps[8], 0xAB);
  EXPECT_EQ(reinterpret_cast<GDIINFO*>(caps.data())->ulTechnology, ULONG{DT_RASPRINTER});
  EXPECT_EQ(devinfo[4], 0xAB);
}

// Devmodes an application may hand over: each still gives a sound device.
TEST_F(EnablePDevTest, HostileDevmodesGiveASoundDevice) {
  struct HostileCase {
    const char* name;
    void (*change)(DriverDevmode&);
  };
  const HostileCase cases[] = {
      {"zoom 0", [](DriverDevmode& r) { r.Private.Zoom = 0; }},
      {"bad signature with zoom 0", [](DriverDevmode& r) { r.Private.Signature = 0; r.Private.Zoom = 0; }},
      {"short private block", [](DriverDevmode& r) { r.Public.dmDriverExtra = 8; r.Private.Zoom = 0; }},
      {"dmScale 0", [](DriverDevmode& r) { r.Public.dmScale = 0; }},
      {"custom paper of 0 x 0",
       [](DriverDevmode& r) { r.Public.dmPaperSize = 300; r.Public.dmPaperWidth = 0; r.Public.dmPaperLength = 0; }},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode record = DefaultDevmode();
    c.change(record);
    ASSERT_NE(EnablePDev(record), nullptr);
    EXPECT_EQ(caps_.ulLogPixelsX, 600u);
    EXPECT_EQ(caps_.ulHorzRes, 4736u);
    EXPECT_EQ(caps_.ulHorzSize, 200u);
    DrvDisablePDEV(pdev_);
    pdev_ = nullptr;
  }
}

TEST_F(EnablePDevTest, WithoutDevmodeThePrintersDefaultIsTakenAndRepaired) {
  DriverDevmode printerDefault = DefaultDevmode();
  printerDefault.Public.dmPaperSize = DMPAPER_LETTER;
  printerDefault.Private.Zoom = 0;
  Engine().printerDefault = printerDefault;
  pdev_ = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof caps_, reinterpret_cast<ULONG*>(&caps_), sizeof devinfo_,
                        &devinfo_, nullptr, nullptr, printer_);
  ASSERT_NE(pdev_, nullptr);
  EXPECT_EQ(caps_.ulHorzRes, 4864u);
  EXPECT_EQ(caps_.ulLogPixelsX, 600u);
}

TEST_F(EnablePDevTest, FailsWithoutAnyDevmodeOrPalette) {
  EXPECT_EQ(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof caps_, reinterpret_cast<ULONG*>(&caps_),
                          sizeof devinfo_, &devinfo_, nullptr, nullptr, printer_),
            nullptr);
  Engine().failPalette = true;
  EXPECT_EQ(EnablePDev(DefaultDevmode()), nullptr);
}

using EnableSurfaceTest = DriverTest;

TEST_F(EnableSurfaceTest, PageBitmapIsSizedToTheRasterAndWhiteOnceSettled) {
  SURFOBJ* surface = Enable(DefaultDevmode());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->dhpdev, pdev_);
  EXPECT_EQ(surface->sizlBitmap.cx, 4736);
  DriverPDev& state = State();
  EXPECT_EQ(state.Page.bytes(), 4736u * 6784u);
  EXPECT_EQ(state.SheetBuffer, nullptr);
  EXPECT_EQ(state.LockedBitmap->pvBits, state.Page.EngineBits());
  // No row is reached yet: each is white once the page is made whole.
  const DrawnRaster drawn = state.Page.Rows(4736, 6784);
  EXPECT_TRUE(std::none_of(drawn.reachedRows.begin(), drawn.reachedRows.end(), [](std::uint8_t r) { return r != 0; }));
  const GreyRaster page = state.Page.Whole();
  EXPECT_TRUE(std::all_of(page.pixels, page.pixels + page.size(), [](std::uint8_t p) { return p == 255; }));
}

TEST_F(EnableSurfaceTest, BandingSurfaceIsOneBandOfPrintableSize) {
  DriverDevmode record = DefaultDevmode();
  record.Private.MultipleUp = 22;
  SURFOBJ* surface = Enable(record);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->sizlBitmap.cx, 4736);
  EXPECT_EQ(surface->sizlBitmap.cy, 6784);
}

TEST_F(EnableSurfaceTest, AllocationIsRetriedThirtyTimes) {
  ASSERT_NE(EnablePDev(DefaultDevmode()), nullptr);
  kernel::FailAllocationsAfter(0, 29);
  surface_ = DrvEnableSurface(pdev_);
  kernel::FailAllocationsAfter(-1);
  EXPECT_NE(surface_, nullptr);
  DrvDisableSurface(pdev_);

  kernel::FailAllocationsAfter(0, 30);
  surface_ = DrvEnableSurface(pdev_);
  kernel::FailAllocationsAfter(-1);
  EXPECT_EQ(surface_, nullptr);
}

TEST_F(EnableSurfaceTest, InvalidDeviceStateIsRefused) {
  DriverPDev bogus{};
  SetLastError(0);
  EXPECT_EQ(DrvEnableSurface(reinterpret_cast<DHPDEV>(&bogus)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  DrvDisableSurface(reinterpret_cast<DHPDEV>(&bogus));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(&bogus));

  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&bogus);
  EXPECT_FALSE(DrvSendPage(&surface));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  SetLastError(0);
  RECTL rect{0, 0, 8, 8};
  EXPECT_FALSE(DrvBitBlt(&surface, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

}  // namespace
}  // namespace korla::render
