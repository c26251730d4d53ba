#include "platform/gdi/icon.h"


#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/icons.h"

namespace korla::gdi {

namespace {

HandleTable<Icon>& table() {
  // Two above a multiple of four: never the value of a GDI object's handle.
  static auto* t = new HandleTable<Icon>(0x00010002);  // lives to the end of the process, past static destructors
  return *t;
}

DWORD Pixel(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

BYTE Blend(BYTE over, BYTE under, BYTE alpha) { return static_cast<BYTE>((over * alpha + under * (255 - alpha) + 127) / 255); }

}  // namespace

HICON InsertIcon(std::shared_ptr<Icon> icon) { return reinterpret_cast<HICON>(table().Insert(std::move(icon))); }

std::shared_ptr<Icon> LookupIcon(HICON handle) { return table().Lookup(reinterpret_cast<UINT_PTR>(handle)); }

bool RemoveIcon(HICON handle) { return table().Remove(reinterpret_cast<UINT_PTR>(handle)); }

bool DrawIconImage(HDC dc, int x, int y, int cx, int cy, const IconImage& image, UINT flags, HBRUSH background) {
  if (!LookupDC(dc) || cx <= 0 || cy <= 0) return false;
  auto scaled = ScaleIconImage(image, cx, cy);
  auto scratch = scaled ? Surface::Make(cx, cy, 32, true) : nullptr;
  if (!scratch) return false;
  // What lies under the icon is taken into a scratch surface, the icon laid
  // over it there, and the result copied back: clipping and mapping stay the DC's.
  HDC under = CreateSurfaceDC(scratch);
  if (background) {
    RECT all{0, 0, cx, cy};
    FillRect(under, &all, background);
  } else {
    BitBlt(under, 0, 0, cx, cy, dc, x, y, SRCCOPY);
  }
  const bool withMask = flags & DI_MASK, withImage = flags & DI_IMAGE;
  for (LONG py = 0; py < cy; ++py) {
    BYTE* row = scratch->Row(py);
    const BYTE* source = scaled->color->Row(py);
    for (LONG px = 0; px < cx; ++px) {
      BYTE* p = row + 4 * px;
      const BYTE* s = source + 4 * px;
      if (withImage && scaled->alpha) {
        for (int c = 0; c < 3; ++c) p[c] = Blend(s[c], p[c], s[3]);
        continue;
      }
      DWORD out = Pixel(p);
      if (withMask) {
        DWORD mask = scaled->mask->GetRaw(px, py) ? 0xFFFFFFu : 0;
        out = withImage ? out & mask : mask;  // SRCAND, or SRCCOPY of the mask alone
      }
      if (withImage) out = withMask ? out ^ Pixel(s) : Pixel(s);  // SRCINVERT, or SRCCOPY
      scratch->SetRaw(px, py, out);
    }
  }
  BitBlt(dc, x, y, cx, cy, under, 0, 0, SRCCOPY);
  DeleteDC(under);
  return true;
}

std::optional<IconPixels> PixelsOfIcon(HICON handle) {
  auto icon = LookupIcon(handle);
  if (!icon) return std::nullopt;
  const IconImage& image = icon->image;
  IconPixels pixels{image.width(), image.height(), {}};
  pixels.argb.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
  for (LONG y = 0; y < image.height(); ++y)
    for (LONG x = 0; x < image.width(); ++x) {
      DWORD alpha = image.alpha ? image.AlphaAt(x, y) : (image.mask->GetRaw(x, y) ? 0 : 255);
      pixels.argb.push_back(alpha ? (alpha << 24) | Pixel(image.color->Row(y) + 4 * x) : 0);
    }
  return pixels;
}

}  // namespace korla::gdi
