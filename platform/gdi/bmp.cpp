#include "platform/gdi/bmp.h"

#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/paint.h"

namespace korla::gdi {

namespace {

constexpr WORD kMagic = 0x4D42;  // "BM"

template <class T>
void Put(std::vector<BYTE>& out, const T& value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

}  // namespace

std::shared_ptr<Surface> ReadBmp(std::span<const BYTE> file) {
  if (file.size() < sizeof(BITMAPFILEHEADER)) return nullptr;
  BITMAPFILEHEADER header;
  std::memcpy(&header, file.data(), sizeof header);
  if (header.bfType != kMagic) return nullptr;
  std::span<const BYTE> dib = file.subspan(sizeof header);
  auto format = ParseDibHeader(dib.data(), dib.size());
  if (!format) return nullptr;
  // The pixels start at the stored offset, past the file header, and must lie wholly inside the file.
  if (header.bfOffBits < sizeof header || header.bfOffBits > file.size()) return nullptr;
  std::size_t available = file.size() - header.bfOffBits;
  if (available < format->ImageBytes()) return nullptr;
  return DecodeDib(*format, file.data() + header.bfOffBits, available, format->height);
}

std::shared_ptr<Surface> ReadPackedDib(std::span<const BYTE> dib) {
  auto format = ParseDibHeader(dib.data(), dib.size());
  if (!format) return nullptr;
  std::size_t available = dib.size() - format->headerBytes;
  if (available < format->ImageBytes()) return nullptr;
  return DecodeDib(*format, dib.data() + format->headerBytes, available, format->height);
}

std::vector<BYTE> WriteBmp(const Surface& surface) {
  int bpp = surface.bpp();
  DWORD colors = bpp <= 8 ? static_cast<DWORD>(surface.palette().size()) : 0;
  DWORD offBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
  std::size_t imageBytes = static_cast<std::size_t>(surface.stride()) * surface.height();
  std::vector<BYTE> out;
  out.reserve(offBits + imageBytes);
  Put(out, BITMAPFILEHEADER{kMagic, static_cast<DWORD>(offBits + imageBytes), 0, 0, offBits});
  Put(out, BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), surface.width(), surface.height(), 1, static_cast<WORD>(bpp), BI_RGB,
                            static_cast<DWORD>(imageBytes), 3780, 3780, colors, 0});  // 96 dots per inch
  for (DWORD i = 0; i < colors; ++i) Put(out, surface.palette()[i]);
  for (LONG y = surface.height() - 1; y >= 0; --y) out.insert(out.end(), surface.Row(y), surface.Row(y) + surface.stride());
  return out;
}

HBITMAP BitmapFromImage(std::shared_ptr<Surface> image, bool dibSection) {
  if (!image) return nullptr;
  if (dibSection) return static_cast<HBITMAP>(InsertObject(std::make_shared<Bitmap>(std::move(image), true)));
  auto target = Surface::Make(image->width(), image->height(), 32, true);
  if (!target) return nullptr;
  ColorConverter convert(*image, false, 0, *target, false, 0, 0);
  for (LONG y = 0; y < image->height(); ++y)
    for (LONG x = 0; x < image->width(); ++x) target->SetRaw(x, y, convert(image->GetRaw(x, y)));
  return static_cast<HBITMAP>(InsertObject(std::make_shared<Bitmap>(std::move(target), false)));
}

}  // namespace korla::gdi
