#include "driver/halftone.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace korla::render {

namespace {

// The 1200 mode's 2-bit code (two dots across) for a darkness difference v.
constexpr std::uint8_t LevelCode(int v) { return v == 0 ? 0 : v < 24 ? 1 : v < 64 ? 2 : 3; }

// The threshold row twice over, so that 16 thresholds can be read from any starting column.
using ThresholdRun = std::array<std::uint8_t, 32>;

constexpr std::array<ThresholdRun, 16> MakeRuns() {
  std::array<ThresholdRun, 16> runs{};
  for (int row = 0; row < 16; ++row) {
    for (int i = 0; i < 32; ++i) runs[row][i] = kPageThresholds[row][i % 16];
  }
  return runs;
}
constexpr std::array<ThresholdRun, 16> kRuns = MakeRuns();

// Eight pixels to eight dots, the first in the most significant bit.
std::uint8_t Dots600(const std::uint8_t* p, const std::uint8_t* t) {
  std::uint8_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = static_cast<std::uint8_t>(bits << 1 | (p[i] < t[i]));
  return bits;
}

// Four pixels to eight dots, each pixel's code in two bits, the first pixel highest.
std::uint8_t Dots1200(const std::uint8_t* p, const std::uint8_t* t) {
  std::uint8_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const int v = p[i] == 0 ? 255 : 255 - p[i] - t[i];
    bits = static_cast<std::uint8_t>(bits << 2 | LevelCode(v < 0 ? 0 : v));
  }
  return bits;
}

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// v >= k for each unsigned byte.
__m128i AtLeast(__m128i v, std::uint8_t k) {
  return _mm_cmpeq_epi8(_mm_subs_epu8(_mm_set1_epi8(static_cast<char>(k)), v), _mm_setzero_si128());
}

// Byte masks to bits: bit i for byte i.
std::uint64_t Bits(__m128i mask) { return static_cast<std::uint16_t>(_mm_movemask_epi8(mask)); }

// Reverses the bits within each byte: the byte masks give the first dot the
// lowest bit, the printer wants it in the highest.
std::uint64_t ReverseBitsInBytes(std::uint64_t x) {
  x = (x >> 1 & 0x5555555555555555) | (x & 0x5555555555555555) << 1;
  x = (x >> 2 & 0x3333333333333333) | (x & 0x3333333333333333) << 2;
  return (x >> 4 & 0x0F0F0F0F0F0F0F0F) | (x & 0x0F0F0F0F0F0F0F0F) << 4;
}

// Eight bytes of dots, the lowest byte first (x86 is little-endian).
void Store(std::uint8_t* out, std::uint64_t dots) { std::memcpy(out, &dots, sizeof dots); }

// The page is far larger than the caches and read once: the memory about a
// row ahead is asked for early. A prefetch never faults, even past the page's
// end, and the address is made as an integer so as not to point past it.
void PrefetchAhead(const std::uint8_t* p) {
  constexpr std::uintptr_t kDistance = 4096;
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + kDistance), _MM_HINT_T0);
}

// Black where p < t, i.e. where t - p does not saturate to 0.
std::uint64_t BlackOf16(const std::uint8_t* p, __m128i thresholds) {
  return ~Bits(_mm_cmpeq_epi8(_mm_subs_epu8(thresholds, Load(p)), _mm_setzero_si128())) & 0xFFFF;
}

// The 32 dots of 16 pixels in the 1200 mode, each pixel's high code bit
// before its low one: codes 0..3 for v = 0, 1..23, 24..63, 64..255 with
// v = 255 - p - t, at least 0, and 255 for black pixels.
std::uint64_t Dots1200Of16(const std::uint8_t* p, __m128i thresholds) {
  const __m128i pixels = Load(p);
  const __m128i v = _mm_or_si128(_mm_subs_epu8(_mm_sub_epi8(_mm_set1_epi8(static_cast<char>(255)), pixels), thresholds),
                                 _mm_cmpeq_epi8(pixels, _mm_setzero_si128()));
  const __m128i high = AtLeast(v, 24);
  const __m128i low = _mm_xor_si128(_mm_xor_si128(AtLeast(v, 1), high), AtLeast(v, 64));
  return Bits(_mm_unpacklo_epi8(high, low)) | Bits(_mm_unpackhi_epi8(high, low)) << 16;
}

// One row, 64 pixels at a time; `t` are the 16 thresholds from the row's first
// column on (every group of 16 pixels starts at the same matrix column).
void Row600(const std::uint8_t* p, std::size_t width, const std::uint8_t* t, std::uint8_t* out) {
  const __m128i thresholds = Load(t);
  std::size_t x = 0;
  for (; x + 64 <= width; x += 64, p += 64, out += 8) {
    PrefetchAhead(p);
    const std::uint64_t black = BlackOf16(p, thresholds) | BlackOf16(p + 16, thresholds) << 16 |
                                BlackOf16(p + 32, thresholds) << 32 | BlackOf16(p + 48, thresholds) << 48;
    Store(out, ReverseBitsInBytes(black));
  }
  // The rest in eights; the matrix column goes on by 8 modulo 16.
  for (; x + 8 <= width; x += 8, p += 8) *out++ = Dots600(p, t + x % 16);
}

// One row, 32 pixels (64 dots) at a time.
void Row1200(const std::uint8_t* p, std::size_t width, const std::uint8_t* t, std::uint8_t* out) {
  const __m128i thresholds = Load(t);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32, p += 32, out += 8) {
    PrefetchAhead(p);
    const std::uint64_t dots = Dots1200Of16(p, thresholds) | Dots1200Of16(p + 16, thresholds) << 32;
    Store(out, ReverseBitsInBytes(dots));
  }
  for (; x + 4 <= width; x += 4, p += 4) *out++ = Dots1200(p, t + x % 16);
}

// Whether a row is all white, which gives no dots in either mode: such rows
// keep the zeroes the caller left. Stops at the first ink.
bool WhiteRow(const std::uint8_t* p, std::size_t width) {
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16)
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(Load(p + x), _mm_set1_epi8(static_cast<char>(255)))) != 0xFFFF) return false;
  for (; x < width; ++x)
    if (p[x] != 255) return false;
  return true;
}

}  // namespace

std::size_t HalftoneRowBytes(int width, int printQuality) {
  return static_cast<std::size_t>(width) / (printQuality == kPrintQuality1200 ? 4 : 8);
}

void HalftonePage(const GreyRaster& raster, std::span<std::uint8_t> output, int printQuality,
                  std::span<const std::uint8_t> reachedRows) {
  const std::size_t rowBytes = HalftoneRowBytes(raster.width, printQuality);
  if (!raster.valid() || output.size() < rowBytes * raster.height) return;
  const bool flagged = !reachedRows.empty();
  if (flagged && reachedRows.size() < static_cast<std::size_t>(raster.height)) return;
  const std::size_t width = raster.width;
  for (std::size_t y = 0; y < static_cast<std::size_t>(raster.height); ++y) {
    // The matrix column runs on across rows, as if the page were one long line.
    const std::uint8_t* thresholds = kRuns[y % 16].data() + y * width % 16;
    const std::uint8_t* pixels = raster.pixels + y * width;
    if ((flagged && !reachedRows[y]) || WhiteRow(pixels, width)) continue;
    std::uint8_t* out = output.data() + y * rowBytes;
    if (printQuality == kPrintQuality1200) Row1200(pixels, width, thresholds, out);
    else Row600(pixels, width, thresholds, out);
  }
}

}  // namespace korla::render
