// Bitmaps, DIB sections and the transfers between DIBs and devices.
#include <cstring>
#include <limits>

#include "platform/gdi/blit.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/paint.h"
#include "platform/kernel/errors.h"

using namespace korla::gdi;

namespace {

// Stands as the length limit for caller buffers, whose size is never given; it is half the maximum
// so that sums with it do not wrap.
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max() / 2;

// A null surface means Surface::Make could not allocate, so it is reported as out of memory.
HBITMAP Insert(std::shared_ptr<Surface> surface, bool dibSection) {
  if (!surface) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return static_cast<HBITMAP>(InsertObject(std::make_shared<Bitmap>(std::move(surface), dibSection)));
}

std::optional<DibFormat> CallerDib(const BITMAPINFO* info, UINT usage) {
  if (!info || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // Parses the header from the caller's BITMAPINFO, which also holds the colour table that follows
  // it.
  auto format = ParseDibHeader(reinterpret_cast<const BYTE*>(info), kUnbounded);
  if (!format) SetLastError(ERROR_INVALID_PARAMETER);
  return format;
}

// A new bitmap in the format CreateCompatibleBitmap gives for a DC.
std::shared_ptr<Bitmap> CompatibleBitmap(HDC dc, int width, int height) {
  auto context = dc ? LookupDC(dc) : nullptr;
  std::shared_ptr<Surface> surface;
  bool dibSection = false;
  // A non-positive size gives a 1x1 monochrome bitmap instead of failing.
  if (width <= 0 || height <= 0) {
    surface = Surface::Make(1, 1, 1, true, MonochromePalette());
  } else if (context && context->MonochromeTarget()) {
    surface = Surface::Make(width, height, 1, true, MonochromePalette());
  } else if (context && context->Type() == OBJ_MEMDC && context->state.bitmap->dibSection) {
    const Surface& s = *context->state.bitmap->surface;
    surface = Surface::Make(width, height, s.bpp(), s.topDown(), s.palette());
    dibSection = true;
  } else {
    surface = Surface::Make(width, height, kScreenBitsPerPixel, true);
  }
  if (!surface) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return std::make_shared<Bitmap>(std::move(surface), dibSection);
}

// Copies the DIB rows [start, start + lines) (counted from the DIB's first
// row in memory) into a bitmap, converting colours to the nearest it holds.
int WriteRows(Bitmap& bitmap, const DibFormat& format, UINT start, UINT lines, const void* bits) {
  Surface& target = *bitmap.surface;
  if (start >= static_cast<UINT>(format.height)) return 0;
  lines = std::min<UINT>(lines, format.height - start);
  auto band = DecodeDib(format, static_cast<const BYTE*>(bits), kUnbounded, static_cast<LONG>(lines));
  if (!band) return 0;
  ColorConverter convert(*band, false, 0, target, false, 0, 0);
  for (UINT r = 0; r < lines; ++r) {
    // Row r of the band in memory order is DIB row start + r; bottom-up DIBs count from the bottom.
    LONG dibRow = static_cast<LONG>(start + r);
    // For a bottom-up DIB of height 10, start 2 and r 0 give DIB row 2, which is bitmap row 7.
    LONG y = format.topDown ? dibRow : format.height - 1 - dibRow;
    LONG bandY = band->topDown() ? static_cast<LONG>(r) : static_cast<LONG>(lines - 1 - r);
    // Rows beyond the bitmap's height are skipped; columns stop at the smaller of the two widths.
    if (y >= target.height()) continue;
    for (LONG x = 0; x < std::min(target.width(), format.width); ++x) target.SetRaw(x, y, convert(band->GetRaw(x, bandY)));
  }
  return static_cast<int>(lines);
}

}  // namespace

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Only one plane is accepted, at 1, 24 or 32 bits per pixel.
  if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = Surface::Make(width, height, bitsPerPixel, true, bitsPerPixel == 1 ? MonochromePalette() : std::vector<RGBQUAD>{});
  if (surface && bits) {
    // Width 3 at 24 bpp is 72 bits, so the input stride is ((72 + 15) / 16) * 2 = 10 bytes, of
    // which rowBytes = 9 are copied per row.
    std::size_t inStride = ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;  // DDB rows are WORD-aligned
    std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
    for (int y = 0; y < height; ++y) std::memcpy(surface->Row(y), static_cast<const BYTE*>(bits) + static_cast<std::size_t>(y) * inStride, rowBytes);
  }
  return Insert(std::move(surface), false);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
  // An unknown DC fails before any bitmap is made, though CompatibleBitmap could handle a null
  // one.
  if (!LookupDC(dc)) return nullptr;
  auto bitmap = CompatibleBitmap(dc, width, height);
  return bitmap ? static_cast<HBITMAP>(InsertObject(bitmap)) : nullptr;
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  auto format = CallerDib(info, usage);
  if (!format) return nullptr;
  // File-mapping sections, 16-bit pixels and compressed formats are refused.
  if (section || format->bpp == 16 || format->compression != BI_RGB) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = Surface::Make(format->width, format->height, format->bpp, format->topDown, format->palette);
  // The caller gets the surface's own memory, so writes through *bits change the bitmap directly.
  if (bits && surface) *bits = surface->bits();
  return Insert(std::move(surface), true);
}

HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!header) return nullptr;
  // The sign of the height is dropped: the bitmap takes the DC's format, not the DIB's
  // orientation.
  LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  auto bitmap = CompatibleBitmap(dc, header->biWidth, height);
  if (!bitmap) return nullptr;
  if ((init & CBM_INIT) && bits) {
    auto format = CallerDib(info, usage);
    if (!format) return nullptr;
    // All the DIB's rows are written from row 0; the row count is not checked.
    WriteRows(*bitmap, *format, 0, static_cast<UINT>(format->height), bits);
  }
  return static_cast<HBITMAP>(InsertObject(bitmap));
}

int WINAPI SetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto bitmap = Lookup<Bitmap>(handle);
  auto format = CallerDib(info, usage);
  if (!bitmap || !format || !bits) return 0;
  return WriteRows(*bitmap, *format, start, lines, bits);
}

int WINAPI GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  auto bitmap = Lookup<Bitmap>(handle);
  if (!bitmap || !info || usage != DIB_RGB_COLORS) return 0;
  const Surface& source = *bitmap->surface;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // With no buffer and a zero bit count, only the header is filled; the height is negative only
  // for a top-down DIB section.
  if (!bits && h.biBitCount == 0) {
    // Describe the bitmap.
    h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), source.width(), source.topDown() && bitmap->dibSection ? -source.height() : source.height(), 1,
                         static_cast<WORD>(source.bpp()), BI_RGB, static_cast<DWORD>(source.size()), 0, 0, 0, 0};
    return 1;
  }
  int bpp = h.biBitCount;
  bool sameFormat = bpp == source.bpp();
  // Accepts 1, 24 or 32 bits per pixel, or the bitmap's own depth.
  if (bpp != 24 && bpp != 32 && bpp != 1 && !sameFormat) return 0;
  LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (h.biWidth != source.width() || height != source.height()) return 0;
  std::vector<RGBQUAD> palette = sameFormat ? source.palette() : bpp == 1 ? MonochromePalette() : std::vector<RGBQUAD>{};
  // A monochrome DDB read at 1 bpp always reports the black-and-white palette, even where the
  // same-format case took the surface's own.
  if (bitmap->MonochromeDdb() && bpp == 1) palette = MonochromePalette();
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(Surface::StrideOf(source.width(), bpp) * source.height());
  h.biClrUsed = 0;
  for (std::size_t i = 0; i < palette.size(); ++i) info->bmiColors[i] = palette[i];
  // A buffer-less call with a nonzero bit count fills only the header and colour table.
  if (!bits) return 1;
  if (start >= static_cast<UINT>(source.height())) return 0;
  // A scratch surface in the requested format, top-down when biHeight is negative, into which each
  // row is converted before it is copied out.
  auto made = Surface::Make(source.width(), source.height(), bpp, h.biHeight < 0, palette);
  if (!made) return 0;
  Surface& out = *made;
  ColorConverter convert(source, false, 0, out, false, 0, 0);
  lines = std::min<UINT>(lines, source.height() - start);
  LONG stride = out.stride();
  for (UINT r = 0; r < lines; ++r) {
    LONG dibRow = static_cast<LONG>(start + r);
    LONG y = out.topDown() ? dibRow : source.height() - 1 - dibRow;
    for (LONG x = 0; x < source.width(); ++x) out.SetRaw(x, y, sameFormat ? source.GetRaw(x, y) : convert(source.GetRaw(x, y)));
    // Row r of the caller's buffer holds DIB row start + r, at r * stride bytes into it.
    std::memcpy(static_cast<BYTE*>(bits) + static_cast<std::size_t>(r) * stride, out.Row(y), stride);
  }
  return static_cast<int>(lines);
}

int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto context = LookupDC(dc);
  auto format = CallerDib(info, usage);
  if (!context || !format || !bits) return static_cast<int>(GDI_ERROR);
  auto image = ViewDib(*format, static_cast<const BYTE*>(bits), kUnbounded, format->height);
  if (!image) return static_cast<int>(GDI_ERROR);
  // Bottom-up DIBs count source rows from the bottom.
  LONG top = static_cast<LONG>(std::clamp<int64_t>(format->topDown ? ySrc : int64_t{format->height} - ySrc - srcHeight, INT32_MIN / 2, INT32_MAX / 2));
  BlitRect target = DeviceBlitRect(*context, xDest, yDest, destWidth, destHeight, (rop & NOMIRRORBITMAP) != 0);
  BlitSource source{image.get(), false, context->state.bkColor};
  if (!Blit(*context, target, &source, BlitRect{xSrc, top, srcWidth, srcHeight}, nullptr, POINT{0, 0}, rop & ~NOMIRRORBITMAP))
    return static_cast<int>(GDI_ERROR);
  // On success the count of source rows is returned, whatever the sign of srcHeight.
  return srcHeight < 0 ? -srcHeight : srcHeight;
}

int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT lines,
                             const void* bits, const BITMAPINFO* info, UINT usage) {
  auto context = LookupDC(dc);
  auto format = CallerDib(info, usage);
  if (!context || !format || !bits || lines == 0) return 0;
  // The caller's band holds lines rows from startScan, capped at the DIB's height.
  lines = std::min<UINT>(lines, static_cast<UINT>(format->height));
  auto band = ViewDib(*format, static_cast<const BYTE*>(bits), kUnbounded, static_cast<LONG>(lines));
  if (!band) return 0;
  // Rows of the source rectangle that the band holds, in DIB row numbers
  // (from the bottom for bottom-up DIBs, from the top for top-down ones).
  LONG h = static_cast<LONG>(std::min<DWORD>(height, static_cast<DWORD>(format->height)));
  LONG first = static_cast<LONG>(std::max<int64_t>(ySrc, startScan)), last = static_cast<LONG>(std::min<int64_t>(int64_t{ySrc} + h, int64_t{startScan} + lines));
  // When the band holds none of the requested rows, nothing is drawn, yet the line count is still
  // returned.
  if (first >= last) return static_cast<int>(lines);
  LONG destTop, bandTop;
  if (format->topDown) {
    destTop = yDest + (first - ySrc);
    bandTop = first - static_cast<LONG>(startScan);
  } else {
    // Bottom-up example: ySrc 2, h 5, startScan 0 and 4 lines give first 2 and last 4, so destTop
    // = yDest + 3 and bandTop = 4 - 4 = 0.
    destTop = yDest + (ySrc + h - last);
    bandTop = static_cast<LONG>(lines) - (last - static_cast<LONG>(startScan));
  }
  BlitSource source{band.get(), false, context->state.bkColor};
  LONG w = static_cast<LONG>(std::min<DWORD>(width, static_cast<DWORD>(format->width)));
  // Device pixels one for one: the rectangle is not scaled by the DC's
  // mapping, only placed by it (and run leftwards in a right-to-left layout).
  POINT a = context->DevicePoint(xDest, destTop);
  BlitRect target = LayoutBlitRect(*context, BlitRect{a.x, a.y, context->Mirrored() ? -w : w, last - first});
  Blit(*context, target, &source, BlitRect{xSrc, bandTop, w, last - first}, nullptr, POINT{0, 0}, SRCCOPY);
  // The line count is returned whether or not Blit succeeded.
  return static_cast<int>(lines);
}
