#include "platform/gdi/bmp.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi.h"

namespace korla::gdi {
namespace {

template <class T>
void Put(std::vector<BYTE>& out, const T& value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// A BMP file: file header, the DIB header bytes, then the pixels.
std::vector<BYTE> File(const std::vector<BYTE>& dibHeader, const std::vector<BYTE>& pixels) {
  std::vector<BYTE> out;
  DWORD off = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + dibHeader.size());
  Put(out, BITMAPFILEHEADER{0x4D42, static_cast<DWORD>(off + pixels.size()), 0, 0, off});
  out.insert(out.end(), dibHeader.begin(), dibHeader.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::vector<BYTE> InfoHeader(LONG width, LONG height, WORD bpp, DWORD compression, std::vector<DWORD> extra = {}) {
  std::vector<BYTE> out;
  Put(out, BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, bpp, compression, 0, 0, 0, 0, 0});
  for (DWORD v : extra) Put(out, v);
  return out;
}

// A 2 x 2 bottom-up 24-bit file: bottom row red, blue; top row green, white.
std::vector<BYTE> Sample24() {
  return File(InfoHeader(2, 2, 24, BI_RGB), {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0});
}

TEST(BmpRead, FormatsDecodeToTheSameColours) {
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    bool topDown;
  };
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
  std::vector<BYTE> core;
  Put(core, BITMAPCOREHEADER{sizeof(BITMAPCOREHEADER), 2, 2, 1, 8});
  for (BYTE c : {0, 0, 255, /**/ 255, 0, 0, /**/ 0, 255, 0, /**/ 255, 255, 255}) core.push_back(c);  // RGBTRIPLE: red, blue, green, white
  core.resize(core.size() + 252 * 3);  // core headers always carry the full table
  std::vector<BYTE> palette4 = InfoHeader(2, -2, 4, BI_RGB, {0x00FF0000, 0x000000FF, 0x0000FF00, 0x00FFFFFF});
  palette4[32] = 4;  // biClrUsed
  Case cases[] = {
      {"24 bits", Sample24(), false},
      {"core header, 8 bits", File(core, {0, 1, 0, 0, 2, 3, 0, 0}), false},
      {"4 bits top-down", File(palette4, {0x01, 0, 0, 0, 0x23, 0, 0, 0}), true},
      // 5-5-5: red 0x7C00, blue 0x001F, green 0x03E0, white 0x7FFF.
      {"16 bits", File(InfoHeader(2, 2, 16, BI_RGB), {0x00, 0x7C, 0x1F, 0x00, 0xE0, 0x03, 0xFF, 0x7F}), false},
      // 5-6-5 bit fields.
      {"16 bit fields", File(InfoHeader(2, 2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}), {0x00, 0xF8, 0x1F, 0x00, 0xE0, 0x07, 0xFF, 0xFF}), false},
      {"32 bit fields", File(InfoHeader(2, 2, 32, BI_BITFIELDS, {0xFF000000, 0x00FF0000, 0x0000FF00}),
                             {0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255}),
       false},
  };
  for (const Case& c : cases) {
    auto image = ReadBmp(c.file);
    ASSERT_TRUE(image) << c.name;
    ASSERT_EQ(image->width(), 2) << c.name;
    LONG bottom = 1, top = 0;
    EXPECT_EQ(image->ColorOf(image->GetRaw(0, c.topDown ? top : bottom)), red) << c.name;
    EXPECT_EQ(image->ColorOf(image->GetRaw(1, c.topDown ? top : bottom)), blue) << c.name;
    EXPECT_EQ(image->ColorOf(image->GetRaw(0, c.topDown ? bottom : top)), green) << c.name;
    EXPECT_EQ(image->ColorOf(image->GetRaw(1, c.topDown ? bottom : top)), white) << c.name;
  }
}

TEST(BmpRead, MalformedFilesAreRefused) {
  std::vector<BYTE> good = Sample24();
  auto with = [&](std::size_t offset, const void* bytes, std::size_t n) {
    std::vector<BYTE> f = good;
    std::memcpy(f.data() + offset, bytes, n);
    return f;
  };
  auto dword = [](DWORD v) { return v; };
  const std::size_t header = sizeof(BITMAPFILEHEADER);
  DWORD v;
  struct Case {
    const char* name;
    std::vector<BYTE> file;
  } cases[] = {
      {"empty", {}},
      {"not BM", with(0, "BA", 2)},
      {"header size 13", (v = dword(13), with(header, &v, 4))},
      {"header size huge", (v = dword(0x7FFFFFFF), with(header, &v, 4))},
      {"width 0", (v = dword(0), with(header + 4, &v, 4))},
      {"negative width", (v = dword(static_cast<DWORD>(-2)), with(header + 4, &v, 4))},
      {"height beyond the data", (v = dword(3), with(header + 8, &v, 4))},
      {"huge height", (v = dword(0x7FFFFFFF), with(header + 8, &v, 4))},
      {"most negative height", (v = dword(0x80000000u), with(header + 8, &v, 4))},
      {"7 bits", (v = dword(7 << 16 | 1), with(header + 12, &v, 4))},
      {"run-length compressed", (v = dword(BI_RLE8), with(header + 16, &v, 4))},
      {"bit fields without masks", (v = dword(BI_BITFIELDS), with(header + 16, &v, 4))},
      {"pixels past the end", (v = dword(static_cast<DWORD>(good.size() - 4)), with(10, &v, 4))},
      {"pixel offset past the file", (v = dword(0xFFFFFFF0u), with(10, &v, 4))},
      {"colour table past the file", File(InfoHeader(1, 1, 8, BI_RGB), {0, 0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadBmp(c.file)) << c.name;
  // Every truncation of a good file is refused (and, under the address sanitizer, read nothing beyond it).
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(ReadBmp(cut)) << "cut at " << n;
  }
  EXPECT_TRUE(ReadBmp(good));
}

TEST(BmpWrite, WrittenFilesReadBackInEveryFormat) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    std::vector<RGBQUAD> palette;
    for (int i = 0; bpp <= 8 && i < (1 << bpp); ++i) palette.push_back(RGBQUAD{static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), 7, 0});
    Surface surface(5, 3, bpp, true, palette);
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 5; ++x) surface.SetRaw(x, y, static_cast<DWORD>((x * 7 + y * 13) * 0x010305) & surface.RawMask());
    std::vector<BYTE> file = WriteBmp(surface);
    auto back = ReadBmp(file);
    ASSERT_TRUE(back) << bpp;
    ASSERT_EQ(back->bpp(), bpp);
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 5; ++x) EXPECT_EQ(back->ColorOf(back->GetRaw(x, y)), surface.ColorOf(surface.GetRaw(x, y))) << bpp << " at " << x << "," << y;
  }
}

TEST(BmpRead, BitmapsFromFilesAreGdiObjects) {
  HBITMAP bitmap = BitmapFromImage(ReadBmp(Sample24()), true);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_NE(bm.bmBits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_EQ(BitmapFromImage(ReadBmp({}), false), nullptr);

  // A packed DIB is the file without its file header.
  std::vector<BYTE> file = Sample24();
  auto packed = ReadPackedDib(std::span<const BYTE>(file).subspan(sizeof(BITMAPFILEHEADER)));
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->ColorOf(packed->GetRaw(1, 0)), RGB(255, 255, 255));
  EXPECT_FALSE(ReadPackedDib(std::span<const BYTE>(file).subspan(sizeof(BITMAPFILEHEADER), 40 + 15)));
}

}  // namespace
}  // namespace korla::gdi
