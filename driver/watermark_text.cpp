// The text watermark: the text in a font of the watermark's face, size and
// style, made for an information context of the printer and turned by its
// angle, drawn with GDI into an 8-bit grey DIB section of the page's size and
// centred on the watermark's place on the page.
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "driver/watermark.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/spooler_printer.h"
#include "platform/spooler/winspool.h"

namespace korla::render {

namespace {

constexpr double kPi = 3.14159;
constexpr COLORREF kTextColour = 0x646464;  // RGB(100, 100, 100)
constexpr std::size_t kPrinterNameChars = 259;

// The character set of the face, 0 when the machine has no such face.
int CALLBACK RememberCharSet(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<BYTE*>(found) = font->lfCharSet;
  return 0;
}

// Releases the GDI objects of one rendering on every path.
struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
struct ObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
template <class Handle>
using OwnedObject = std::unique_ptr<std::remove_pointer_t<Handle>, ObjectDeleter>;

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

bool GetPrinterName(HANDLE printer, std::u16string& name) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  std::vector<std::max_align_t> buffer((needed + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  if (!GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (!info->pPrinterName) return false;
  name = std::u16string(info->pPrinterName).substr(0, kPrinterNameChars);
  return true;
}

HFONT CreatePrintWatermarkFont(HDC dc, const std::u16string& face, int size, std::uint32_t style, int escapement) {
  BYTE charSet = 0;
  EnumFontFamiliesW(dc, face.c_str(), RememberCharSet, reinterpret_cast<LPARAM>(&charSet));
  // The height in the context's pixels, measured with its transforms plain.
  const int saved = SaveDC(dc);
  if (!saved) return nullptr;
  const XFORM identity{1, 0, 0, 1, 0, 0};
  const int vertSize = GetDeviceCaps(dc, VERTSIZE);
  POINT height{0, 0};
  bool measured = false;
  if (SetGraphicsMode(dc, GM_ADVANCED) && SetWorldTransform(dc, &identity) && SetViewportOrgEx(dc, 0, 0, nullptr) &&
      SetWindowOrgEx(dc, 0, 0, nullptr) && vertSize > 0) {
    const double pixelsPerInch = 25.4 * GetDeviceCaps(dc, VERTRES) / vertSize;
    height.y = static_cast<LONG>(size * pixelsPerInch / 72);
    measured = DPtoLP(dc, &height, 1) != FALSE;
  }
  RestoreDC(dc, saved);
  if (!measured) return nullptr;
  LOGFONTW font{};
  font.lfHeight = -static_cast<LONG>(std::abs(height.y) / 10.0 + 0.5);
  font.lfEscapement = font.lfOrientation = escapement;
  font.lfWeight = style & kWatermarkBold ? FW_BOLD : FW_DONTCARE;
  font.lfItalic = style & kWatermarkItalic ? 1 : 0;
  font.lfCharSet = charSet;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

bool RenderTextWatermark(const Watermark& watermark, const WatermarkPage& page, std::vector<std::uint8_t>& raster) {
  const int width = page.bitmap.width, height = page.bitmap.height;
  if (width <= 0 || height <= 0 || watermark.Text.empty()) return false;
  // The information context's pixels an inch carry the page's scale, so the
  // size takes it from there alone; the place is on the page enlarged by it.
  const double scale = page.scalePercent;
  const int size = static_cast<int>(watermark.FontSize * 9.6);
  const double placedWidth = scale > 100 ? width * scale / 100 : width;
  const double placedHeight = scale > 100 ? height * scale / 100 : height;
  const int escapement = watermark.Angle * 10 % 3600;

  const OwnedDc memory(CreateCompatibleDC(nullptr));
  std::u16string printerName;
  if (!memory || !GetPrinterName(page.printer, printerName)) return false;
  OwnedDc information(CreateDCW(u"WINSPOOL", printerName.c_str(), nullptr, page.devmode));
  if (!information) return false;
  const OwnedObject<HFONT> font(
      CreatePrintWatermarkFont(information.get(), watermark.FaceName, size, watermark.Style, escapement));
  information.reset();
  if (!font) return false;
  void* bits = nullptr;
  const OwnedObject<HBITMAP> section(CreateGreySection(memory.get(), width, height, &bits));
  if (!section) return false;

  const HDC dc = memory.get();
  const HGDIOBJ oldFont = SelectObject(dc, font.get());
  const HGDIOBJ oldBitmap = SelectObject(dc, section.get());
  SIZE extent{};
  const int length = static_cast<int>(watermark.Text.size());
  bool drawn = false;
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
    drawn = ExtTextOutW(dc, static_cast<int>(x), static_cast<int>(y), ETO_CLIPPED, &clip, watermark.Text.c_str(),
                        static_cast<UINT>(length), nullptr) != FALSE;
  }
  if (drawn) {
    raster.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    for (int row = 0; row < height; ++row)
      std::memcpy(raster.data() + static_cast<std::size_t>(row) * width,
                  static_cast<const std::uint8_t*>(bits) + row * stride, static_cast<std::size_t>(width));
  }
  SelectObject(dc, oldBitmap);
  SelectObject(dc, oldFont);
  return drawn;
}

}  // namespace korla::render
