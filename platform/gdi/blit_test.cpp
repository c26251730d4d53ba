#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/blit.h"
#include "platform/gdi/gdi_test_support.h"

namespace korla::gdi {
namespace {

using testing::DibDC;

// With destination bits 10101010, source bits 11001100 and pattern bits
// 11110000, every bit position meets another of the eight (P, S, D)
// combinations, so any ternary operation leaves its own index in the byte.
constexpr BYTE kDest = 0xAA, kSource = 0xCC, kPattern = 0xF0;

TEST(RasterOperations, EveryRopLeavesItsIndexIn24Bits) {
  DibDC dest(2, 1, 24), source(2, 1, 24);
  source.Fill(RGB(kSource, kSource, kSource));
  HBRUSH brush = CreateSolidBrush(RGB(kPattern, kPattern, kPattern));
  HGDIOBJ old = SelectObject(dest.dc(), brush);
  for (int index = 0; index < 256; ++index) {
    dest.Fill(RGB(kDest, kDest, kDest));
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 2, 1, source.dc(), 0, 0, static_cast<DWORD>(index) << 16));
    EXPECT_EQ(dest.Color(1, 0), RGB(index, index, index)) << "rop index " << index;
  }
  SelectObject(dest.dc(), old);
  DeleteObject(brush);
}

TEST(RasterOperations, EveryRopWorksOnPaletteIndexesIn8Bits) {
  DibDC dest(1, 1, 8), source(1, 1, 8);  // grey ramp: index i is grey i
  source.Fill(RGB(kSource, kSource, kSource));
  HBRUSH brush = CreateSolidBrush(RGB(kPattern, kPattern, kPattern));
  SelectObject(dest.dc(), brush);
  for (int index = 0; index < 256; ++index) {
    dest.Fill(RGB(kDest, kDest, kDest));
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, static_cast<DWORD>(index) << 16));
    EXPECT_EQ(dest.Raw(0, 0), static_cast<DWORD>(index)) << "rop index " << index;
  }
  SelectObject(dest.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST(RasterOperations, EveryRopWorksBitByBitIn1Bit) {
  DibDC dest(8, 1, 1), source(8, 1, 1);
  source.bits()[0] = kSource;
  const BYTE patternRows[2] = {kPattern, 0};  // one WORD-aligned row of a monochrome bitmap
  HBITMAP patternBitmap = CreateBitmap(8, 1, 1, 1, patternRows);
  HBRUSH brush = CreatePatternBrush(patternBitmap);
  SelectObject(dest.dc(), brush);
  // A monochrome pattern takes the text colour for 0 and the background colour for 1.
  SetTextColor(dest.dc(), RGB(0, 0, 0));
  SetBkColor(dest.dc(), RGB(255, 255, 255));
  for (int index = 0; index < 256; ++index) {
    dest.bits()[0] = kDest;
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 8, 1, source.dc(), 0, 0, static_cast<DWORD>(index) << 16));
    EXPECT_EQ(dest.bits()[0], index) << "rop index " << index;
  }
  SelectObject(dest.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteObject(patternBitmap);
}

TEST(RasterOperations, NamedRopsMatchTheirFormulas) {
  struct Case {
    DWORD rop;
    BYTE expected;
  } cases[] = {
      {SRCCOPY, kSource},          {SRCPAINT, kSource | kDest},     {SRCAND, kSource & kDest},
      {SRCINVERT, kSource ^ kDest}, {SRCERASE, static_cast<BYTE>(kSource & ~kDest)},
      {NOTSRCCOPY, static_cast<BYTE>(~kSource)}, {NOTSRCERASE, static_cast<BYTE>(~(kSource | kDest))},
      {MERGECOPY, kSource & kPattern}, {MERGEPAINT, static_cast<BYTE>(~kSource | kDest)}, {PATCOPY, kPattern},
      {PATPAINT, static_cast<BYTE>(kPattern | ~kSource | kDest)}, {PATINVERT, kPattern ^ kDest},
      {DSTINVERT, static_cast<BYTE>(~kDest)}, {BLACKNESS, 0}, {WHITENESS, 0xFF},
  };
  DibDC dest(1, 1, 8), source(1, 1, 8);
  source.Fill(RGB(kSource, kSource, kSource));
  HBRUSH brush = CreateSolidBrush(RGB(kPattern, kPattern, kPattern));
  SelectObject(dest.dc(), brush);
  for (const Case& c : cases) {
    dest.Fill(RGB(kDest, kDest, kDest));
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop));
    EXPECT_EQ(dest.Raw(0, 0), c.expected) << std::hex << c.rop;
  }
  SelectObject(dest.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST(RasterOperations, PatBltRefusesOperationsThatReadASource) {
  DibDC dest(2, 2, 24);
  EXPECT_FALSE(PatBlt(dest.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(dest.dc(), 0, 0, 2, 2, WHITENESS));
  EXPECT_EQ(dest.Color(1, 1), RGB(255, 255, 255));
}

TEST(RasterOperations, CopiesOverlapWithinOneSurfaceAndStopAtTheSourceEdge) {
  DibDC dib(4, 3, 24);
  dib.Fill(RGB(255, 255, 255));
  SetPixel(dib.dc(), 0, 0, RGB(0, 0, 0));
  SetPixel(dib.dc(), 1, 0, RGB(0, 0, 0));
  // Scroll down by one row: the overlapping row is read before it is written.
  ASSERT_TRUE(BitBlt(dib.dc(), 0, 1, 4, 2, dib.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dib.Picture(RGB(0, 0, 0)), "##..\n##..\n....\n");

  DibDC other(4, 3, 24);
  other.Fill(RGB(255, 0, 0));
  // Half of the source rectangle lies left of the source: that half of the destination is left alone.
  ASSERT_TRUE(BitBlt(other.dc(), 0, 0, 4, 3, dib.dc(), -2, 0, SRCCOPY));
  EXPECT_EQ(other.Picture({{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 0), '#'}, {RGB(255, 255, 255), '.'}}), "rr##\nrr##\nrr..\n");
}

TEST(RasterOperations, MaskBltChoosesTheOperationByTheMaskBit) {
  DibDC dest(4, 1, 24), source(4, 1, 24);
  dest.Fill(RGB(0, 0, 255));
  source.Fill(RGB(255, 0, 0));
  const BYTE maskRows[2] = {0x60, 0};  // 0 1 1 0
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskRows);
  // Foreground (mask 1) copies the source, background (mask 0) keeps the destination.
  ASSERT_TRUE(MaskBlt(dest.dc(), 0, 0, 4, 1, source.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u)));
  EXPECT_EQ(dest.Picture({{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}}), "brrb\n");
  // The test switch fails the next call only, leaving the destination alone.
  korla::gdi::FailMaskBltAfter(0, 1);
  dest.Fill(RGB(0, 0, 255));
  EXPECT_FALSE(MaskBlt(dest.dc(), 0, 0, 4, 1, source.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u)));
  EXPECT_EQ(dest.Picture({{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}}), "bbbb\n");
  EXPECT_TRUE(MaskBlt(dest.dc(), 0, 0, 4, 1, source.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u)));
  DeleteObject(mask);
}

TEST(ColourConversion, MonochromeBitmapsUseTheDcColours) {
  // Monochrome DDB to colour: 0 bits take the destination's text colour, 1 bits its background colour.
  HDC monoDc = CreateCompatibleDC(nullptr);
  const BYTE rows[2] = {0xA0, 0};  // 1 0 1 0
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, rows);
  HGDIOBJ old = SelectObject(monoDc, mono);
  DibDC colour(4, 1, 24);
  SetTextColor(colour.dc(), RGB(255, 0, 0));
  SetBkColor(colour.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
  EXPECT_EQ(colour.Color(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(colour.Color(1, 0), RGB(255, 0, 0));

  // Colour to monochrome DDB: the source's background colour becomes 1 (white), all else 0.
  colour.Fill(RGB(10, 20, 30));
  SetPixel(colour.dc(), 2, 0, RGB(0, 255, 0));
  SetBkColor(colour.dc(), RGB(0, 255, 0));
  ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(monoDc, 2, 0), RGB(255, 255, 255));

  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

TEST(ColourConversion, ColoursBecomeTheNearestPaletteEntry) {
  // A grey ramp and a palette of a few colours, from every corner of a 24-bit source.
  const COLORREF colours[] = {RGB(0, 0, 1), RGB(10, 200, 31), RGB(255, 254, 0), RGB(128, 127, 129), RGB(3, 90, 250), RGB(255, 255, 255)};
  DibDC source(6, 1, 24);
  for (LONG x = 0; x < 6; ++x) SetPixel(source.dc(), x, 0, colours[x]);
  DibDC grey(6, 1, 8), few(6, 1, 8, true, {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}});
  for (DibDC* dest : {&grey, &few}) {
    ASSERT_TRUE(BitBlt(dest->dc(), 0, 0, 6, 1, source.dc(), 0, 0, SRCCOPY));
    const auto& palette = dest->surface().palette();
    for (LONG x = 0; x < 6; ++x) {
      // The nearest entry by distance in RGB, found here by brute force.
      int best = 0, bestDistance = INT32_MAX;
      for (int i = 0; i < 256; ++i) {
        int dr = palette[i].rgbRed - GetRValue(colours[x]), dg = palette[i].rgbGreen - GetGValue(colours[x]), db = palette[i].rgbBlue - GetBValue(colours[x]);
        if (dr * dr + dg * dg + db * db < bestDistance) {
          bestDistance = dr * dr + dg * dg + db * db;
          best = i;
        }
      }
      EXPECT_EQ(dest->Raw(x, 0), static_cast<DWORD>(best)) << x;
    }
  }
}

TEST(ColourConversion, MemoryDcStartsMonochromeSoCompatibleBitmapsAreMonochrome) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 2);  // WORD-aligned rows
  EXPECT_EQ(bm.bmBits, nullptr);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// Stretching, per format: a 4 x 4 source whose top-left 2 x 2 is black and
// the rest white, shrunk to 2 x 2 and enlarged to 8 x 8.
struct StretchCase {
  int bpp;
};

class Stretching : public ::testing::TestWithParam<StretchCase> {};

TEST_P(Stretching, EnlargesByRepeatingAndMirrorsOnNegativeWidth) {
  int bpp = GetParam().bpp;
  DibDC source(2, 1, bpp), dest(4, 2, bpp);
  source.Fill(RGB(255, 255, 255));
  SetPixel(source.dc(), 0, 0, RGB(0, 0, 0));
  ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 4, 2, source.dc(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(dest.Picture(RGB(0, 0, 0)), "##..\n##..\n") << testing::SaveOnFailure(dest, "enlarge");
  ASSERT_TRUE(StretchBlt(dest.dc(), 4, 0, -4, 2, source.dc(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(dest.Picture(RGB(0, 0, 0)), "..##\n..##\n") << testing::SaveOnFailure(dest, "mirror");
}

TEST_P(Stretching, ShrinkingFollowsTheStretchMode) {
  int bpp = GetParam().bpp;
  // One black pixel in each 2 x 2 block of the left half.
  DibDC source(4, 2, bpp), dest(2, 1, bpp);
  source.Fill(RGB(255, 255, 255));
  SetPixel(source.dc(), 1, 1, RGB(0, 0, 0));
  struct {
    int mode;
    COLORREF left;
  } modes[] = {{BLACKONWHITE, RGB(0, 0, 0)}, {WHITEONBLACK, RGB(255, 255, 255)}, {COLORONCOLOR, RGB(0, 0, 0)}};
  for (auto m : modes) {
    SetStretchBltMode(dest.dc(), m.mode);
    dest.Fill(RGB(128, 128, 128));
    ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(dest.Color(0, 0), m.left) << "mode " << m.mode << " " << testing::SaveOnFailure(dest, "shrink");
    EXPECT_EQ(dest.Color(1, 0), RGB(255, 255, 255)) << "mode " << m.mode;
  }
  if (bpp >= 8) {
    SetStretchBltMode(dest.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 4, 2, SRCCOPY));
    // Three white pixels and one black one average to grey 191.
    EXPECT_EQ(dest.Color(0, 0), RGB(191, 191, 191));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Stretching, ::testing::Values(StretchCase{1}, StretchCase{8}, StretchCase{24}),
                         [](const auto& info) { return std::to_string(info.param.bpp) + "bpp"; });

TEST(Bitmaps, DibSectionRowsFollowTheHeightSign) {
  DibDC bottomUp(2, 2, 8, false), topDown(2, 2, 8, true);
  SetPixel(bottomUp.dc(), 0, 0, RGB(255, 255, 255));
  SetPixel(topDown.dc(), 0, 0, RGB(255, 255, 255));
  // The top-left pixel is in the last row of memory for bottom-up DIBs, the first for top-down.
  EXPECT_EQ(bottomUp.bits()[4], 255);
  EXPECT_EQ(topDown.bits()[0], 255);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(bottomUp.bitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bottomUp.bits());
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 4);
  EXPECT_EQ(ds.dsBmih.biHeight, 2);
  EXPECT_EQ(ds.dsBmih.biBitCount, 8);
}

TEST(Bitmaps, FourBitDibSectionsPackTwoPixelsAByte) {
  DibDC dib(3, 1, 4);
  SetPixel(dib.dc(), 0, 0, RGB(255, 255, 255));
  SetPixel(dib.dc(), 1, 0, RGB(17, 17, 17));
  EXPECT_EQ(dib.bits()[0], 0xF1);
  EXPECT_EQ(GetPixel(dib.dc(), 1, 0), RGB(17, 17, 17));
}

TEST(Bitmaps, GetDIBitsAndSetDIBitsRoundTrip) {
  DibDC dib(3, 2, 24);
  dib.Fill(RGB(1, 2, 3));
  SetPixel(dib.dc(), 2, 0, RGB(200, 100, 50));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_EQ(GetDIBits(dib.dc(), dib.bitmap(), 0, 2, nullptr, &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biHeight = 2;  // bottom-up: the first row out is the bottom one
  std::vector<BYTE> bits(3 * 4 * 2);
  ASSERT_EQ(GetDIBits(dib.dc(), dib.bitmap(), 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0], 3);                 // bottom-left blue
  EXPECT_EQ(bits[12 + 2 * 4 + 2], 200);  // top-right red

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP ddb = CreateCompatibleBitmap(dib.dc(), 3, 2);  // a DIB section is selected: same format
  ASSERT_EQ(SetDIBits(dc, ddb, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
  HGDIOBJ old = SelectObject(dc, ddb);
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(1, 2, 3));
  SelectObject(dc, old);
  DeleteObject(ddb);
  DeleteDC(dc);
}

TEST(Bitmaps, StretchDIBitsCountsBottomUpSourceRowsFromTheBottom) {
  // A bottom-up 1 x 2 image: the bottom row (first in memory) black, the top white.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{{sizeof(BITMAPINFOHEADER), 1, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  const BYTE bits[8] = {0x00, 0, 0, 0, 0x80, 0, 0, 0};
  DibDC dest(2, 2, 24);
  dest.Fill(RGB(128, 128, 128));
  int lines = StretchDIBits(dest.dc(), 0, 0, 2, 2, 0, 0, 1, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(dest.Picture(RGB(0, 0, 0)), "##\n##\n");  // source row 0 is the bottom (black) row

  dest.Fill(RGB(128, 128, 128));
  ASSERT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 1, 2, 0, 0, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
  EXPECT_EQ(dest.Color(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(dest.Color(0, 1), RGB(0, 0, 0));
  EXPECT_EQ(dest.Color(1, 0), RGB(128, 128, 128));
}

TEST(Bitmaps, SurfacesCanDrawIntoMemoryTheyDoNotOwn) {
  // A bottom-up 8-bit block of 3 x 2 pixels with rows 4 bytes apart, as a driver might hand over.
  std::vector<BYTE> memory(8, 0x55);
  auto surface = std::make_shared<Surface>(3, 2, 8, memory.data() + 4, -4, std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}});
  EXPECT_EQ(surface->Scan0(), memory.data() + 4);
  EXPECT_EQ(surface->Delta(), -4);
  HDC dc = CreateSurfaceDC(surface);
  RECT top{0, 0, 3, 1};
  FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(memory, (std::vector<BYTE>{0x55, 0x55, 0x55, 0x55, 1, 1, 1, 0x55}));
  Surface copy(*surface);  // a copy owns its pixels
  copy.SetRaw(0, 1, 1);
  EXPECT_EQ(memory[0], 0x55);
  DeleteDC(dc);
}

TEST(Bitmaps, ExtremeSizesFailOrClipCleanly) {
  BITMAPINFO info{{sizeof(BITMAPINFOHEADER), 60000, -60000, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {}};
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);  // more than 1 GiB
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(CreateBitmap(INT32_MAX, 2, 1, 32, nullptr), nullptr);
  DibDC dib(4, 4, 24);
  dib.Fill(RGB(0, 0, 0));
  EXPECT_TRUE(PatBlt(dib.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, WHITENESS));  // ends at -1: nothing to draw
  EXPECT_TRUE(PatBlt(dib.dc(), 2, 2, INT32_MAX, INT32_MAX, WHITENESS));
  EXPECT_EQ(dib.Picture(RGB(255, 255, 255)), "....\n....\n..##\n..##\n");
  EXPECT_TRUE(StretchBlt(dib.dc(), 0, 0, 4, 4, dib.dc(), INT32_MAX - 1, 0, INT32_MAX, 1, SRCCOPY));
}

TEST(Objects, HandlesAreTypedAndStockObjectsSurviveDeletion) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  EXPECT_EQ(GetObjectType(white), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(white));
  LOGBRUSH log{};
  EXPECT_EQ(GetObjectW(white, sizeof log, &log), static_cast<int>(sizeof log));
  EXPECT_EQ(log.lbColor, RGB(255, 255, 255));

  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN lp{};
  ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

  // A deleted object's handle stops working, while the DC keeps drawing with it.
  DibDC dib(2, 1, 24);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  HGDIOBJ old = SelectObject(dib.dc(), brush);
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_TRUE(PatBlt(dib.dc(), 0, 0, 2, 1, PATCOPY));
  EXPECT_EQ(dib.Color(1, 0), RGB(9, 9, 9));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(Objects, ABitmapIsSelectedIntoOneDcAtATime) {
  DibDC dib(1, 1, 24);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, dib.bitmap()), nullptr);
  EXPECT_FALSE(DeleteObject(dib.bitmap()));  // still selected
  DeleteDC(other);
}

TEST(Objects, SaveDcAndRestoreDcBringBackAttributesAndObjects) {
  DibDC dib(1, 1, 24);
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  int level = SaveDC(dib.dc());
  EXPECT_EQ(level, 1);
  SelectObject(dib.dc(), brush);
  SetTextColor(dib.dc(), RGB(5, 5, 5));
  SaveDC(dib.dc());
  SetBkMode(dib.dc(), TRANSPARENT);
  EXPECT_TRUE(RestoreDC(dib.dc(), -1));
  EXPECT_EQ(GetBkMode(dib.dc()), OPAQUE);
  EXPECT_EQ(GetTextColor(dib.dc()), RGB(5, 5, 5));
  EXPECT_TRUE(RestoreDC(dib.dc(), 1));
  EXPECT_EQ(GetTextColor(dib.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(dib.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dib.dc(), OBJ_BITMAP), static_cast<HGDIOBJ>(dib.bitmap()));
  EXPECT_FALSE(RestoreDC(dib.dc(), 1));
  DeleteObject(brush);
}

}  // namespace
}  // namespace korla::gdi
