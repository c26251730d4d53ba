// The text watermark: the text in a font of the watermark's face, size and
// style, turned by its angle, drawn with GDI into an 8-bit grey DIB section of
// the page's size and centred on the watermark's place on the page.
#include <cmath>
#include <cstring>

#include "driver/watermark.h"
#include "platform/gdi/gdi.h"

namespace korla::render {

namespace {

constexpr double kPi = 3.14159;
constexpr COLORREF kTextColour = 0x646464;  // RGB(100, 100, 100)

// The character set of the face, 0 when the machine has no such face.
int CALLBACK RememberCharSet(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<BYTE*>(found) = font->lfCharSet;
  return 0;
}

// The watermark font; `size` is the point size times 9.6, hence the tenth in the height.
HFONT CreatePrintWatermarkFont(HDC dc, const std::u16string& face, int size, std::uint32_t style, int escapement, int dpi) {
  BYTE charSet = 0;
  EnumFontFamiliesW(dc, face.c_str(), RememberCharSet, reinterpret_cast<LPARAM>(&charSet));
  LOGFONTW font{};
  const double height = static_cast<double>(size) * dpi / 72;
  font.lfHeight = -static_cast<LONG>(std::abs(height) / 10 + 0.5);
  font.lfEscapement = font.lfOrientation = escapement;
  font.lfWeight = style & kWatermarkBold ? FW_BOLD : FW_DONTCARE;
  font.lfItalic = style & kWatermarkItalic ? 1 : 0;
  font.lfCharSet = charSet;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// An 8-bit top-down DIB section whose colour table is the grey ramp, so that white reads back as 255.
HBITMAP CreateGreySection(HDC dc, int width, int height, void** bits) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header = WatermarkSectionHeader(width, height, 8);
  info.header.biClrUsed = 256;
  for (int i = 0; i < 256; ++i) {
    const BYTE grey = static_cast<BYTE>(i);
    info.colours[i] = {grey, grey, grey, 0};
  }
  return CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

bool RenderTextWatermark(const Watermark& watermark, const WatermarkPage& page, std::vector<std::uint8_t>& raster) {
  const int width = page.bitmap.width, height = page.bitmap.height;
  if (width <= 0 || height <= 0 || watermark.Text.empty()) return false;
  const double scale = page.scalePercent;
  double size = static_cast<int>(watermark.FontSize * 9.6);
  double placedWidth = width, placedHeight = height;
  if (scale > 100) {
    size = size * scale / 100;
    placedWidth = width * scale / 100;
    placedHeight = height * scale / 100;
  } else if (scale >= 25 && scale < 100) {
    size = size * scale / 100;
  }
  const int escapement = watermark.Angle * 10 % 3600;
  raster.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);

  bool drawn = false;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  const HFONT font = CreatePrintWatermarkFont(dc, watermark.FaceName, static_cast<int>(size), watermark.Style,
                                              escapement, page.dpi);
  void* bits = nullptr;
  const HBITMAP section = font ? CreateGreySection(dc, width, height, &bits) : nullptr;
  if (section) {
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const HGDIOBJ oldBitmap = SelectObject(dc, section);
    SIZE extent{};
    const int length = static_cast<int>(watermark.Text.size());
    if (BitBlt(dc, 0, 0, width, height, nullptr, 0, 0, WHITENESS) &&
        GetTextExtentPoint32W(dc, watermark.Text.c_str(), length, &extent)) {
      const double a = escapement * kPi / 1800;
      const double centreX = watermark.Placed ? placedWidth * watermark.PosX / 100 : placedWidth / 2;
      const double centreY = watermark.Placed ? placedHeight * watermark.PosY / 100 : placedHeight / 2;
      // The turned text box is centred on the place; a band shows its part of the enlarged page.
      const double x = centreX - (extent.cx * std::cos(a) + extent.cy * std::sin(a)) / 2 - page.bandX;
      const double y = centreY + (extent.cx * std::sin(a) - extent.cy * std::cos(a)) / 2 - page.bandY;
      SetTextColor(dc, kTextColour);
      SetBkMode(dc, TRANSPARENT);
      SetTextAlign(dc, TA_LEFT);
      const RECT clip{0, 0, width, height};
      if (ExtTextOutW(dc, static_cast<int>(x), static_cast<int>(y), ETO_CLIPPED, &clip, watermark.Text.c_str(),
                      static_cast<UINT>(length), nullptr)) {
        const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
        for (int row = 0; row < height; ++row)
          std::memcpy(raster.data() + static_cast<std::size_t>(row) * width,
                      static_cast<const std::uint8_t*>(bits) + row * stride, static_cast<std::size_t>(width));
        drawn = true;
      }
    }
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(section);
  }
  if (font) DeleteObject(font);
  DeleteDC(dc);
  return drawn;
}

}  // namespace korla::render
