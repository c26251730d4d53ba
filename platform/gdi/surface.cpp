#include "platform/gdi/surface.h"

#include <emmintrin.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace korla::gdi {

namespace {

// Memory of a surface's own pixels. Zeroed memory comes from calloc, which
// takes fresh pages from the system already zeroed instead of clearing them.
BYTE* Allocate(std::size_t size, bool zeroed) {
  void* bits = zeroed ? std::calloc(size, 1) : std::malloc(size);
  if (!bits) throw std::bad_alloc();
  return static_cast<BYTE*>(bits);
}

// The low bytes of n raw values, sixteen at a time.
void WriteBytes(const DWORD* raw, LONG n, BYTE* out) {
  const __m128i low = _mm_set1_epi32(0xFF);
  auto load = [&](LONG i) { return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i)), low); };
  LONG i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i words0 = _mm_packs_epi32(load(i), load(i + 4)), words1 = _mm_packs_epi32(load(i + 8), load(i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words0, words1));
  }
  for (; i < n; ++i) out[i] = static_cast<BYTE>(raw[i]);
}

}  // namespace

void Surface::Free::operator()(BYTE* bits) const { std::free(bits); }

Surface::Surface(LONG width, LONG height, int bitsPerPixel, bool topDown, std::vector<RGBQUAD> palette, Pixels pixels)
    : width_(width), height_(height), bpp_(bitsPerPixel), topDown_(topDown), stride_(StrideOf(width, bitsPerPixel)), palette_(std::move(palette)) {
  if (!Fits(width, height, bitsPerPixel)) throw std::invalid_argument("surface size");
  size_ = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height);
  owned_.reset(Allocate(size_, pixels == Pixels::Zeroed));
  bits_ = owned_.get();
  if (bpp_ <= 8) palette_.resize(std::size_t{1} << bpp_, RGBQUAD{0, 0, 0, 0});
  else palette_.clear();
}

Surface::Surface(LONG width, LONG height, int bitsPerPixel, BYTE* scan0, LONG delta, std::vector<RGBQUAD> palette)
    : width_(width), height_(height), bpp_(bitsPerPixel), topDown_(delta > 0), stride_(delta < 0 ? -delta : delta), palette_(std::move(palette)) {
  int64_t rowBytes = (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8;
  if (!Fits(width, height, bitsPerPixel) || !scan0 || stride_ < rowBytes) throw std::invalid_argument("surface memory");
  bits_ = topDown_ ? scan0 : scan0 - static_cast<std::ptrdiff_t>(height - 1) * stride_;
  size_ = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height);
  if (bpp_ <= 8) palette_.resize(std::size_t{1} << bpp_, RGBQUAD{0, 0, 0, 0});
  else palette_.clear();
}

Surface::Surface(const Surface& other)
    : width_(other.width_),
      height_(other.height_),
      bpp_(other.bpp_),
      topDown_(other.topDown_),
      stride_(other.stride_),
      owned_(Allocate(other.size_, false)),
      bits_(owned_.get()),
      size_(other.size_),
      palette_(other.palette_) {
  std::memcpy(bits_, other.bits_, size_);
}

bool Surface::Fits(LONG width, LONG height, int bitsPerPixel) {
  constexpr LONG kMaxSide = 1 << 24;
  constexpr int64_t kMaxBytes = int64_t{1} << 30;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  return static_cast<int64_t>(StrideOf(width, bitsPerPixel)) * height <= kMaxBytes;
}

std::shared_ptr<Surface> Surface::Make(LONG width, LONG height, int bitsPerPixel, bool topDown, std::vector<RGBQUAD> palette, Pixels pixels) {
  if (!Fits(width, height, bitsPerPixel)) return nullptr;
  try {
    return std::make_shared<Surface>(width, height, bitsPerPixel, topDown, std::move(palette), pixels);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DWORD Surface::GetRaw(LONG x, LONG y) const {
  const BYTE* row = Row(y);
  switch (bpp_) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 24: {
      const BYTE* p = row + x * 3;
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    default: {
      const BYTE* p = row + x * 4;
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
  }
}

void Surface::SetRaw(LONG x, LONG y, DWORD raw) {
  BYTE* row = Row(y);
  switch (bpp_) {
    case 1: {
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = (raw & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4: {
      BYTE& b = row[x >> 1];
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (raw & 0xF)) : static_cast<BYTE>((b & 0x0F) | ((raw & 0xF) << 4));
      break;
    }
    case 8: row[x] = static_cast<BYTE>(raw); break;
    case 24: {
      BYTE* p = row + x * 3;
      p[0] = static_cast<BYTE>(raw);
      p[1] = static_cast<BYTE>(raw >> 8);
      p[2] = static_cast<BYTE>(raw >> 16);
      break;
    }
    default: {
      BYTE* p = row + x * 4;
      p[0] = static_cast<BYTE>(raw);
      p[1] = static_cast<BYTE>(raw >> 8);
      p[2] = static_cast<BYTE>(raw >> 16);
      p[3] = 0;
    }
  }
}

void Surface::ReadRow(LONG y, LONG x0, LONG n, DWORD* raw) const {
  const BYTE* row = Row(y);
  switch (bpp_) {
    case 8:
      for (LONG i = 0; i < n; ++i) raw[i] = row[x0 + i];
      break;
    case 24:
      for (const BYTE* p = row + x0 * 3; n > 0; --n, p += 3) *raw++ = p[0] | (p[1] << 8) | (p[2] << 16);
      break;
    case 32:
      for (const BYTE* p = row + x0 * 4; n > 0; --n, p += 4) *raw++ = p[0] | (p[1] << 8) | (p[2] << 16);
      break;
    default:
      for (LONG i = 0; i < n; ++i) raw[i] = GetRaw(x0 + i, y);
  }
}

void Surface::WriteRow(LONG y, LONG x0, LONG n, const DWORD* raw) {
  BYTE* row = Row(y);
  switch (bpp_) {
    case 8: WriteBytes(raw, n, row + x0); break;
    case 24:
      for (BYTE* p = row + x0 * 3; n > 0; --n, p += 3, ++raw) {
        p[0] = static_cast<BYTE>(*raw);
        p[1] = static_cast<BYTE>(*raw >> 8);
        p[2] = static_cast<BYTE>(*raw >> 16);
      }
      break;
    case 32:
      for (BYTE* p = row + x0 * 4; n > 0; --n, p += 4, ++raw) {
        p[0] = static_cast<BYTE>(*raw);
        p[1] = static_cast<BYTE>(*raw >> 8);
        p[2] = static_cast<BYTE>(*raw >> 16);
        p[3] = 0;
      }
      break;
    default:
      for (LONG i = 0; i < n; ++i) SetRaw(x0 + i, y, raw[i]);
  }
}

void Surface::FillRow(LONG y, LONG x0, LONG x1, DWORD raw) {
  if (bpp_ == 8) {
    std::memset(Row(y) + x0, static_cast<int>(raw & 0xFF), static_cast<std::size_t>(x1 - x0));
    return;
  }
  for (LONG x = x0; x < x1; ++x) SetRaw(x, y, raw);
}

COLORREF Surface::ColorOf(DWORD raw) const {
  if (bpp_ <= 8) return raw < palette_.size() ? ColorOfQuad(palette_[raw]) : 0;
  return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
}

DWORD Surface::RawOf(COLORREF color) const {
  if (bpp_ > 8) return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  DWORD best = 0;
  int bestDistance = INT_MAX;
  for (DWORD i = 0; i < palette_.size(); ++i) {
    int dr = palette_[i].rgbRed - GetRValue(color), dg = palette_[i].rgbGreen - GetGValue(color), db = palette_[i].rgbBlue - GetBValue(color);
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  return best;
}

DWORD Surface::RawMask() const { return bpp_ >= 24 ? 0xFFFFFFu : (1u << bpp_) - 1; }

std::vector<RGBQUAD> MonochromePalette() { return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}; }

}  // namespace korla::gdi
