// The row paths of transfers against the pixel-by-pixel path they must match,
// on random pictures in every format, under raster operations, stretches,
// mirroring, clips and right-to-left DCs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/gdi/blit.h"
#include "platform/gdi/gdi_test_support.h"

namespace korla::gdi {
namespace {

using testing::DibDC;

// Picks the brush MakeBrush selects into the destination; every value other than Solid and Pattern
// gets a diagonal-cross hatch brush.
enum class Fill { Source, Hatch, Solid, Pattern };

// One transfer run twice, once per path. A sourceBpp of 0 means the operation reads no source:
// Blit gets a null source, and the source DIB is still built, at 8 bits, but never read.
struct Case {
  const char* name;
  int sourceBpp, destBpp;
  DWORD rop;
  int stretchMode;
  RECT dest;    // x, y, width, height in the destination DC's logical units
  RECT source;  // the same in the source's
  Fill brush = Fill::Hatch;
  bool clip = false;
  bool rightToLeft = false;
  bool randomPalette = false;
};

// A palette of random colours, so that conversions meet colours no ramp has.
std::vector<RGBQUAD> RandomPalette(std::mt19937& random) {
  // 256 entries, one for every index an 8-bit surface can hold; each channel takes the low byte of
  // one draw and the reserved byte stays 0.
  std::vector<RGBQUAD> palette(256);
  for (RGBQUAD& q : palette) q = RGBQUAD{static_cast<BYTE>(random()), static_cast<BYTE>(random()), static_cast<BYTE>(random()), 0};
  return palette;
}

// Writes every byte of the bits, row padding included, so both paths start from the same noise.
void Scramble(const DibDC& dib, std::mt19937& random) {
  Surface& s = dib.surface();
  for (std::size_t i = 0; i < s.size(); ++i) s.bits()[i] = static_cast<BYTE>(random());
}

HBRUSH MakeBrush(Fill fill, std::mt19937& random) {
  switch (fill) {
    case Fill::Solid: return CreateSolidBrush(RGB(random() & 0xFF, random() & 0xFF, random() & 0xFF));
    case Fill::Pattern: {
      // Eight rows of one byte each, every one followed by a zero byte because monochrome bitmap
      // rows are WORD-aligned.
      const BYTE rows[8 * 2] = {0x5A, 0, 0x3C, 0, 0xF0, 0, 0x0F, 0, 0x81, 0, 0x42, 0, 0x24, 0, 0x18, 0};
      HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
      HBRUSH brush = CreatePatternBrush(bitmap);
      DeleteObject(bitmap);
      return brush;
    }
    default: return CreateHatchBrush(HS_DIAGCROSS, RGB(random() & 0xFF, random() & 0xFF, random() & 0xFF));
  }
}

// Sets up a destination DC as the case asks; both paths get the same.
void Prepare(const DibDC& dest, const Case& c, HBRUSH brush) {
  // Both DCs get the same brush handle, so the two paths draw with one pattern.
  SelectObject(dest.dc(), brush);
  SetStretchBltMode(dest.dc(), c.stretchMode);
  // The text and background colours only matter where monochrome data is converted. The background
  // colour equals the source background colour given to Blit, so colour-to-1-bit cases turn that
  // colour into 1 bits.
  SetTextColor(dest.dc(), RGB(200, 30, 90));
  SetBkColor(dest.dc(), RGB(20, 180, 60));
  // A brush origin of (3, 5) shifts the pattern, so row paths must add it to every row and column
  // just as the pixel path does.
  SetBrushOrgEx(dest.dc(), 3, 5, nullptr);
  if (c.rightToLeft) SetLayout(dest.dc(), LAYOUT_RTL);
  if (c.clip) {
    // Region x 2..19, y 1..9 XOR hole x 6..11, y 3..14 keeps the region minus the overlap (x
    // 6..11, y 3..9) and adds the hole's part below it (x 6..11, y 9..14), giving a clip with both
    // a gap and a detached piece.
    HRGN region = CreateRectRgn(2, 1, 19, 9);
    HRGN hole = CreateRectRgn(6, 3, 11, 14);
    CombineRgn(region, region, hole, RGN_XOR);
    // SelectClipRgn works from its own copy of the region, so both handles can be deleted right
    // after.
    SelectClipRgn(dest.dc(), region);
    DeleteObject(hole);
    DeleteObject(region);
  }
}

// The first pixel where the two destinations differ, or "" when none does.
std::string FirstDifference(const DibDC& rows, const DibDC& pixels) {
  // Compares raw values, so a different palette index is a mismatch even where the two colours
  // agree; both surfaces share size, format and orientation.
  const Surface& a = rows.surface();
  const Surface& b = pixels.surface();
  for (LONG y = 0; y < a.height(); ++y)
    for (LONG x = 0; x < a.width(); ++x)
      if (a.GetRaw(x, y) != b.GetRaw(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): rows " + std::to_string(a.GetRaw(x, y)) + ", pixels " +
               std::to_string(b.GetRaw(x, y));
  return "";
}

TEST(BlitPaths, RowsMatchPixelByPixel) {
  constexpr DWORD kRop_DSPDxax = 0x00E20746;  // a raster operation of all three
  const Case cases[] = {
      {"copy 1:1, same format", 8, 8, SRCCOPY, COLORONCOLOR, {3, 2, 17, 11}, {1, 1, 17, 11}},
      {"copy 1:1, colour to grey", 24, 8, SRCCOPY, HALFTONE, {0, 0, 24, 16}, {2, 3, 24, 16}},
      {"copy 1:1, 32 to grey", 32, 8, SRCCOPY, HALFTONE, {1, 1, 20, 13}, {0, 0, 20, 13}},
      {"copy 1:1, 32 to grey, partly outside the source, clipped", 32, 8, SRCCOPY, HALFTONE, {0, 0, 24, 16}, {-5, -3, 24, 16}, Fill::Hatch, true},
      {"enlarge down only, colour to grey", 24, 8, SRCCOPY, HALFTONE, {0, 0, 23, 16}, {1, 2, 23, 7}},
      {"enlarge down only, 32 to grey, mirrored down", 32, 8, SRCCOPY, HALFTONE, {0, 15, 24, -15}, {0, 3, 24, 6}},
      {"copy 1:1, palette to colour", 8, 24, SRCCOPY, COLORONCOLOR, {1, 2, 19, 12}, {0, 0, 19, 12}, Fill::Hatch, false, false, true},
      {"copy 1:1, colour to palette", 24, 8, SRCCOPY, COLORONCOLOR, {1, 2, 19, 12}, {0, 0, 19, 12}, Fill::Hatch, false, false, true},
      {"copy 1:1, 4 bits to 32", 4, 32, SRCCOPY, COLORONCOLOR, {0, 0, 23, 15}, {1, 0, 23, 15}},
      {"copy 1:1, 1 bit to 8", 1, 8, SRCCOPY, COLORONCOLOR, {2, 2, 21, 13}, {3, 1, 21, 13}},
      {"copy 1:1, colour to 1 bit", 24, 1, SRCCOPY, COLORONCOLOR, {2, 2, 21, 13}, {3, 1, 21, 13}},
      {"copy 1:1 partly outside the source", 24, 24, SRCCOPY, COLORONCOLOR, {0, 0, 24, 16}, {-5, -3, 24, 16}},
      {"copy mirrored across", 8, 8, SRCCOPY, COLORONCOLOR, {20, 0, -17, 14}, {0, 0, 17, 14}},
      {"copy mirrored down, clipped", 24, 8, SRCCOPY, HALFTONE, {0, 15, 22, -13}, {0, 0, 22, 13}, Fill::Hatch, true},
      {"enlarge twice", 24, 8, SRCCOPY, HALFTONE, {0, 0, 24, 16}, {4, 2, 12, 8}},
      {"enlarge by an odd factor, mirrored", 8, 8, SRCCOPY, BLACKONWHITE, {23, 1, -21, 14}, {0, 0, 9, 5}},
      {"shrink by nearest pixels", 24, 8, SRCCOPY, COLORONCOLOR, {0, 0, 13, 9}, {0, 0, 27, 19}},
      {"shrink folded by halftone", 24, 8, SRCCOPY, HALFTONE, {0, 0, 13, 9}, {0, 0, 27, 19}},
      {"shrink folded keeping black", 8, 8, SRCCOPY, BLACKONWHITE, {0, 0, 11, 7}, {1, 1, 25, 18}},
      {"stretch reaching past the source", 24, 32, SRCCOPY, COLORONCOLOR, {0, 0, 24, 16}, {10, 6, 20, 14}},
      {"source operations", 8, 8, SRCPAINT, COLORONCOLOR, {1, 1, 20, 13}, {0, 0, 20, 13}},
      {"source and destination", 24, 24, SRCINVERT, COLORONCOLOR, {0, 0, 24, 16}, {0, 0, 12, 8}},
      {"inverted source, 1 bit", 1, 1, NOTSRCCOPY, COLORONCOLOR, {0, 0, 24, 16}, {0, 0, 24, 16}},
      {"source, pattern and destination", 24, 8, kRop_DSPDxax, COLORONCOLOR, {0, 0, 24, 16}, {0, 0, 24, 16}, Fill::Pattern, true},
      {"merge with a transparent-free hatch", 8, 24, MERGECOPY, COLORONCOLOR, {2, 1, 20, 12}, {0, 0, 10, 6}},
      {"solid fill", 0, 8, PATCOPY, COLORONCOLOR, {2, 1, 20, 12}, {}, Fill::Solid},
      {"solid fill in 24 bits, clipped", 0, 24, PATCOPY, COLORONCOLOR, {0, 0, 24, 16}, {}, Fill::Solid, true},
      {"blackness and whiteness", 0, 4, WHITENESS, COLORONCOLOR, {1, 1, 20, 14}, {}},
      {"pattern over the destination", 0, 8, PATINVERT, COLORONCOLOR, {0, 0, 24, 16}, {}, Fill::Pattern, true},
      {"hatch copy", 0, 32, PATCOPY, COLORONCOLOR, {1, 2, 21, 13}, {}, Fill::Hatch},
      {"destination inverted", 0, 1, DSTINVERT, COLORONCOLOR, {1, 2, 21, 13}, {}},
      {"right to left, copy", 24, 8, SRCCOPY, HALFTONE, {2, 1, 17, 12}, {0, 0, 17, 12}, Fill::Hatch, false, true},
      {"right to left, stretch and clip", 8, 24, SRCAND, COLORONCOLOR, {2, 1, 20, 14}, {0, 0, 7, 5}, Fill::Hatch, true, true},
      {"right to left, pattern", 0, 8, PATCOPY, COLORONCOLOR, {0, 0, 16, 10}, {}, Fill::Pattern, false, true},
  };
  // A fixed seed makes every picture, orientation and colour repeat from run to run, so a reported
  // pixel can be reproduced.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RGBQUAD> palette = c.randomPalette ? RandomPalette(random) : std::vector<RGBQUAD>{};
    // Each surface is randomly top-down or bottom-up, exercising both row orders; a random palette
    // is shared by source and destinations.
    DibDC source(24, 16, c.sourceBpp ? c.sourceBpp : 8, random() % 2 == 0, palette);
    // pixels copies rows' orientation and palette, so the same raw bytes mean the same pixels in
    // both.
    DibDC rows(24, 16, c.destBpp, random() % 2 == 0, palette), pixels(24, 16, c.destBpp, rows.surface().topDown(), palette);
    Scramble(source, random);
    Scramble(rows, random);
    // The two destinations must start identical, since most operations also read the destination.
    std::memcpy(pixels.surface().bits(), rows.surface().bits(), rows.surface().size());
    HBRUSH brush = MakeBrush(c.brush, random);
    Prepare(rows, c, brush);
    Prepare(pixels, c, brush);

    auto sourceDc = LookupDC(source.dc());
    BlitSource from{&sourceDc->surface(), false, RGB(20, 180, 60)};
    // The case's RECT fields are passed as x, y, width, height, not as edges.
    BlitRect sourceRect = DeviceBlitRect(*sourceDc, c.source.left, c.source.top, c.source.right, c.source.bottom);
    for (const DibDC* dest : {&rows, &pixels}) {
      auto dc = LookupDC(dest->dc());
      // Computed per destination DC, so each applies its own layout, such as right-to-left, in the
      // same way.
      BlitRect target = DeviceBlitRect(*dc, c.dest.left, c.dest.top, c.dest.right, c.dest.bottom);
      // Only the path differs between the two calls; a null source leaves Blit with brush and
      // destination alone.
      ASSERT_TRUE(Blit(*dc, target, c.sourceBpp ? &from : nullptr, sourceRect, nullptr, POINT{0, 0}, c.rop,
                       dest == &rows ? BlitPath::Rows : BlitPath::Pixels));
    }
    EXPECT_EQ(FirstDifference(rows, pixels), "");
    // The stock brush is selected first so that neither DC still holds the case's brush when it is
    // deleted.
    SelectObject(rows.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(pixels.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
}

}  // namespace
}  // namespace korla::gdi
