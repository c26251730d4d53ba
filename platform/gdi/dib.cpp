#include "platform/gdi/dib.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace korla::gdi {

namespace {

// Limits that keep sizes far from overflow; larger images are refused.
constexpr LONG kMaxDimension = 1 << 16;

template <class T>
T Read(const BYTE* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A colour channel of a bit-field pixel scaled to 8 bits.
BYTE Channel(DWORD pixel, DWORD mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask >> shift);
  DWORD v = (pixel & mask) >> shift;
  DWORD max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  return static_cast<BYTE>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

}  // namespace

std::optional<DibFormat> ParseDibHeader(const BYTE* data, std::size_t size) {
  if (!data || size < 4) return std::nullopt;
  DWORD headerSize = Read<DWORD>(data);
  DibFormat f;
  std::size_t entryBytes = 4;
  DWORD colorsUsed = 0;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    if (size < headerSize) return std::nullopt;
    f.width = Read<WORD>(data + 4);
    f.height = Read<WORD>(data + 6);
    f.bpp = Read<WORD>(data + 10);
    entryBytes = 3;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 1024) {
    if (size < headerSize) return std::nullopt;
    f.width = Read<LONG>(data + 4);
    LONG height = Read<LONG>(data + 8);
    if (height == INT32_MIN) return std::nullopt;
    f.topDown = height < 0;
    f.height = height < 0 ? -height : height;
    f.bpp = Read<WORD>(data + 14);
    f.compression = Read<DWORD>(data + 16);
    colorsUsed = Read<DWORD>(data + 32);
  } else {
    return std::nullopt;
  }
  if (f.width <= 0 || f.height <= 0 || f.width > kMaxDimension || f.height > kMaxDimension) return std::nullopt;
  if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32) return std::nullopt;
  if (f.compression != BI_RGB && !(f.compression == BI_BITFIELDS && (f.bpp == 16 || f.bpp == 32))) return std::nullopt;

  std::size_t offset = headerSize;
  if (f.compression == BI_BITFIELDS) {
    if (headerSize == sizeof(BITMAPINFOHEADER)) {
      if (size < offset + 12) return std::nullopt;
      offset += 12;
    } else if (headerSize < sizeof(BITMAPINFOHEADER) + 12) {
      return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) f.masks[i] = Read<DWORD>(data + sizeof(BITMAPINFOHEADER) + 4 * i);
  } else if (f.bpp == 16) {
    f.masks[0] = 0x7C00;
    f.masks[1] = 0x03E0;
    f.masks[2] = 0x001F;
  }
  std::size_t entries = f.bpp <= 8 ? (colorsUsed == 0 || colorsUsed > (1u << f.bpp) ? (1u << f.bpp) : colorsUsed) : colorsUsed;
  if (entries > 256) return std::nullopt;
  if (size < offset + entries * entryBytes) return std::nullopt;
  if (f.bpp <= 8) {
    for (std::size_t i = 0; i < entries; ++i) {
      const BYTE* e = data + offset + i * entryBytes;
      f.palette.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  }
  f.headerBytes = offset + entries * entryBytes;
  f.stride = Surface::StrideOf(f.width, f.bpp);
  return f;
}

namespace {

// Whether a surface holds the DIB's pixels as they are.
bool Direct(const DibFormat& f) { return f.bpp <= 8 || f.bpp == 24 || (f.bpp == 32 && f.compression == BI_RGB); }

bool HasRows(const DibFormat& f, const BYTE* bits, std::size_t size, LONG rows) {
  return rows > 0 && bits && size / static_cast<std::size_t>(f.stride) >= static_cast<std::size_t>(rows);
}

}  // namespace

std::shared_ptr<const Surface> ViewDib(const DibFormat& f, const BYTE* bits, std::size_t size, LONG rows) {
  if (!Direct(f)) return DecodeDib(f, bits, size, rows);
  if (!HasRows(f, bits, size, rows)) return nullptr;
  // The view only reads: the caller's memory is never written.
  BYTE* first = const_cast<BYTE*>(bits);
  BYTE* top = f.topDown ? first : first + static_cast<std::size_t>(rows - 1) * f.stride;
  try {
    return std::make_shared<const Surface>(f.width, rows, f.bpp, top, f.topDown ? f.stride : -f.stride, f.palette);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<Surface> DecodeDib(const DibFormat& f, const BYTE* bits, std::size_t size, LONG rows) {
  if (!HasRows(f, bits, size, rows)) return nullptr;
  bool direct = Direct(f);
  auto surface = Surface::Make(f.width, rows, direct ? f.bpp : 32, f.topDown, f.palette);
  if (!surface) return nullptr;
  if (direct) {
    std::memcpy(surface->bits(), bits, static_cast<std::size_t>(f.stride) * rows);
    return surface;
  }
  for (LONG r = 0; r < rows; ++r) {
    const BYTE* in = bits + static_cast<std::size_t>(r) * f.stride;
    BYTE* out = surface->bits() + static_cast<std::size_t>(r) * surface->stride();
    for (LONG x = 0; x < f.width; ++x) {
      DWORD pixel = f.bpp == 16 ? Read<WORD>(in + 2 * x) : Read<DWORD>(in + 4 * x);
      out[4 * x] = Channel(pixel, f.masks[2]);
      out[4 * x + 1] = Channel(pixel, f.masks[1]);
      out[4 * x + 2] = Channel(pixel, f.masks[0]);
      out[4 * x + 3] = 0;
    }
  }
  return surface;
}

}  // namespace korla::gdi
