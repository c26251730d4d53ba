/*
 * Tests icon drawing, icon creation and copying, and TransparentBlt by drawing into small 24-bit
 * DIBs and reading rows back as kLegend letters. MakeIcon builds a one-row 32-bit colour bitmap
 * and a mask, hands them to CreateIconIndirect and then deletes them, so each drawing also checks
 * that the icon kept its own copies. Drawn fills its row with grey first: '.' marks a pixel left
 * grey, and 'i' marks grey inverted by a white XOR pixel.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi_test_support.h"
#include "platform/gdi/icons.h"
#include "platform/kernel/errors.h"

namespace korla::gdi {
namespace {

using testing::DibDC;

// Grey 128 XORed with white gives 127 in each channel: kInvertedGrey.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0), kGrey = RGB(128, 128, 128), kInvertedGrey = RGB(127, 127, 127);
// The last entry is Blend's result for blue at alpha 128 over grey: (255·128 + 128·127 + 127) /
// 255 = 192 in blue, and (128·127 + 127) / 255 = 64 in red and green.
const std::vector<std::pair<COLORREF, char>> kLegend = {{kRed, 'R'},  {kGreen, 'G'}, {kBlue, 'B'},         {kWhite, 'W'},
                                                        {kBlack, 'K'}, {kGrey, '.'}, {kInvertedGrey, 'i'}, {RGB(64, 64, 192), 'b'}};

// A 32-bit colour bitmap of one row, the alpha of each pixel given, and a monochrome mask.
struct Pictures {
  HBITMAP color;
  HBITMAP mask;
};

Pictures MakeBitmaps(const std::vector<COLORREF>& colors, const std::vector<BYTE>& alphas, const std::vector<int>& maskBits) {
  BITMAPINFO info{};
  // Height -1 makes a top-down bitmap of one row. `alphas` must be at least as long as `colors`.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), static_cast<LONG>(colors.size()), -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    BYTE pixel[4] = {GetBValue(colors[i]), GetGValue(colors[i]), GetRValue(colors[i]), alphas[i]};
    std::memcpy(static_cast<BYTE*>(bits) + 4 * i, pixel, 4);
  }
  // Two bytes hold up to 16 mask pixels, most significant bit first; {0,1,1,0} gives 0x60.
  BYTE maskRow[2] = {0, 0};
  for (std::size_t i = 0; i < maskBits.size(); ++i)
    if (maskBits[i]) maskRow[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
  return Pictures{color, CreateBitmap(static_cast<int>(maskBits.size()), 1, 1, 1, maskRow)};
}

HICON MakeIcon(const std::vector<COLORREF>& colors, const std::vector<BYTE>& alphas, const std::vector<int>& maskBits) {
  Pictures pictures = MakeBitmaps(colors, alphas, maskBits);
  ICONINFO info{TRUE, 0, 0, pictures.mask, pictures.color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(pictures.color);  // the icon keeps copies
  DeleteObject(pictures.mask);
  return icon;
}

// The one row of a picture.
std::string Row(const DibDC& dib) {
  std::string picture = dib.Picture(kLegend);
  // Picture separates rows with newlines; only the first is kept.
  return picture.substr(0, picture.find('\n'));
}

std::string Drawn(HICON icon, int width, int cx, UINT flags, HBRUSH brush = nullptr) {
  // One row, matching the cy of 1 passed to DrawIconEx.
  DibDC dib(width, 1, 24);
  dib.Fill(kGrey);
  EXPECT_TRUE(DrawIconEx(dib.dc(), 0, 0, icon, cx, 1, 0, brush, flags));
  return Row(dib);
}

TEST(Icons, MaskAndImageCombineAsWindowsDrawsThem) {
  // Mask 0: the colour replaces the background; mask 1: the colour is XORed
  // into it (black leaves it, white inverts it).
  HICON plain = MakeIcon({kRed, kWhite, kBlack, kGreen}, {0, 0, 0, 0}, {0, 1, 1, 0});
  ASSERT_NE(plain, nullptr);
  // A 32-bit image with alpha is blended by it, whatever its mask.
  HICON blended = MakeIcon({kRed, kGreen, kBlue, kGreen}, {255, 0, 128, 255}, {0, 0, 0, 1});
  ASSERT_NE(blended, nullptr);
  HBRUSH white = CreateSolidBrush(kWhite);
  struct Case {
    const char* what;
    HICON icon;
    int width, cx;
    UINT flags;
    HBRUSH brush;
    const char* expected;
  };
  // In "normal", pixel 1 keeps the grey under mask 1 and XORs white, giving 'i'; pixel 2 XORs
  // black and stays grey. Over a white brush the same pixels give black and white. "stretched"
  // doubles each pixel. "own size for 0" leaves the last two grey. In "alpha", the green pixel
  // with mask 1 still shows.
  for (const Case& c : {Case{"normal", plain, 4, 4, DI_NORMAL, nullptr, "Ri.G"},
                        Case{"mask alone", plain, 4, 4, DI_MASK, nullptr, "KWWK"},
                        Case{"image alone", plain, 4, 4, DI_IMAGE, nullptr, "RWKG"},
                        Case{"over a brush", plain, 4, 4, DI_NORMAL, white, "RKWG"},
                        Case{"stretched", plain, 8, 8, DI_NORMAL, nullptr, "RRii..GG"},
                        Case{"own size for 0", plain, 6, 0, DI_NORMAL, nullptr, "Ri.G.."},
                        Case{"alpha", blended, 4, 4, DI_NORMAL, nullptr, "R.bG"}}) {
    EXPECT_EQ(Drawn(c.icon, c.width, c.cx, c.flags, c.brush), c.expected) << c.what;
  }
  DeleteObject(white);

  // DrawIcon draws at the system's icon size, 32 x 32: each pixel of the row becomes 8 x 32.
  DibDC big(40, 34, 24);
  big.Fill(kGrey);
  // Drawn at (1,1), each source pixel spans 8 columns: 1..8 red, 9..16 inverted grey, 25..32
  // green, over rows 1..32. The checks sit on those edges and just past them.
  ASSERT_TRUE(DrawIcon(big.dc(), 1, 1, plain));
  EXPECT_EQ(big.Color(1, 1), kRed);
  EXPECT_EQ(big.Color(8, 32), kRed);
  EXPECT_EQ(big.Color(9, 32), kInvertedGrey);
  EXPECT_EQ(big.Color(32, 1), kGreen);
  EXPECT_EQ(big.Color(33, 1), kGrey);
  EXPECT_EQ(big.Color(1, 33), kGrey);
  EXPECT_TRUE(DestroyIcon(plain));
  EXPECT_TRUE(DestroyIcon(blended));
}

TEST(Icons, IconsKeepTheirOwnCopiesOfTheirPictures) {
  HICON icon = MakeIcon({kRed, kWhite, kBlack, kGreen}, {0, 0, 0, 0}, {0, 1, 1, 0});
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  // An icon's hot spot is its centre: 4 / 2 = 2 and 1 / 2 = 0.
  EXPECT_EQ(info.xHotspot, 2u);
  EXPECT_EQ(info.yHotspot, 0u);
  BITMAP color{}, mask{};
  ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof color, &color));
  ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof mask, &mask));
  EXPECT_EQ(color.bmWidth, 4);
  EXPECT_EQ(color.bmBitsPixel, 32);
  EXPECT_EQ(mask.bmWidth, 4);
  EXPECT_EQ(mask.bmBitsPixel, 1);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, info.hbmColor);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 3, 0), kGreen);
  SelectObject(dc, info.hbmMask);
  // The mask copy reads back bit 0 as black and bit 1 as white.
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(dc, 1, 0), kWhite);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The caller's bitmaps are its own: deleting them leaves the icon whole.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  HICON copy = CopyIcon(icon);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, icon);
  // The copy must draw on after the original is destroyed.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(Drawn(copy, 4, 4, DI_NORMAL), "Ri.G");
  SetLastError(0);
  // The destroyed handle stays invalid, and lookup sets the cursor-handle error.
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  // A null DC fails even with a valid icon.
  EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_FALSE(GetIconInfo(icon, &info));
  EXPECT_TRUE(DestroyIcon(copy));
}

TEST(Icons, AMonochromeIconHoldsItsImageUnderItsMask) {
  // Two rows of four: the AND row over the XOR row.
  const BYTE rows[4] = {0x60, 0, 0xC0, 0};  // AND 0110, XOR 1100
  // Each 4-pixel monochrome row takes 2 bytes, so the bitmap's row 0 is the AND row and row 1 the
  // XOR row.
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, rows);
  ICONINFO info{TRUE, 0, 0, mask, nullptr};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  // Height is 2 / 2 = 1. AND 0 with XOR 1 gives white; AND 1 with XOR 1 inverts the grey; AND 1
  // with XOR 0 leaves it; AND 0 with XOR 0 gives black.
  EXPECT_EQ(Drawn(icon, 4, 0, DI_NORMAL), "Wi.K") << "white, inverted, untouched, black";

  // A cursor keeps the hot spot it is given instead of the centre.
  ICONINFO cursor{FALSE, 3, 1, mask, nullptr};
  HICON withHotspot = CreateIconIndirect(&cursor);
  ASSERT_TRUE(GetIconInfo(withHotspot, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  EXPECT_EQ(info.yHotspot, 1u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  // No mask, or a made-up colour handle: both fail with ERROR_INVALID_PARAMETER.
  for (ICONINFO bad : {ICONINFO{TRUE, 0, 0, nullptr, nullptr}, ICONINFO{TRUE, 0, 0, mask, reinterpret_cast<HBITMAP>(4)}}) {
    SetLastError(0);
    EXPECT_EQ(CreateIconIndirect(&bad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  DeleteObject(mask);
  DestroyIcon(icon);
  DestroyIcon(withHotspot);
}

TEST(TransparentBlt, CopiesAllButTheTransparentColour) {
  constexpr COLORREF kKey = RGB(255, 0, 255);
  DibDC source(4, 1, 24);
  source.Fill(kKey);
  SetPixel(source.dc(), 1, 0, kRed);
  SetPixel(source.dc(), 3, 0, kBlue);
  struct Case {
    const char* what;
    int width, cx;
    int xSrc, srcWidth;
    const char* expected;
  };
  // Key pixels leave the grey. Shrinking 4 into 2 still keeps red and blue. "part of the source"
  // starts at source pixel 1: red, key, blue.
  for (const Case& c : {Case{"same size", 4, 4, 0, 4, ".R.B"}, Case{"stretched by whole pixels", 8, 8, 0, 4, "..RR..BB"},
                        Case{"shrunk", 2, 2, 0, 4, "RB"}, Case{"part of the source", 3, 3, 1, 3, "R.B"}}) {
    DibDC dest(c.width, 1, 24);
    dest.Fill(kGrey);
    EXPECT_TRUE(TransparentBlt(dest.dc(), 0, 0, c.cx, 1, source.dc(), c.xSrc, 0, c.srcWidth, 1, kKey)) << c.what;
    EXPECT_EQ(Row(dest), c.expected) << c.what;
  }

  // An 8-bit source: the transparent colour is a colour, not an index.
  DibDC paletted(2, 1, 8, true, {RGBQUAD{255, 0, 255, 0}, RGBQUAD{0, 0, 255, 0}});
  paletted.bits()[1] = 1;
  DibDC dest(2, 1, 24);
  dest.Fill(kGrey);
  EXPECT_TRUE(TransparentBlt(dest.dc(), 0, 0, 2, 1, paletted.dc(), 0, 0, 2, 1, kKey));
  EXPECT_EQ(Row(dest), ".R");

  // No mirroring, and nothing from outside the source.
  for (auto [x, width, xSrc, srcWidth] : {std::tuple{4, -4, 0, 4}, std::tuple{0, 4, 4, -4}, std::tuple{0, 4, 1, 4}, std::tuple{0, 4, -1, 4}}) {
    SetLastError(0);
    EXPECT_FALSE(TransparentBlt(dest.dc(), x, 0, width, 1, source.dc(), xSrc, 0, srcWidth, 1, kKey));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
}  // namespace korla::gdi
