#include "driver/grey_raster.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace korla::render {

namespace {

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The 16 bytes in reverse order.
__m128i Reverse16(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

// Transposes a 16 x 16 block of bytes: each round interleaves row k with row
// k + 8, which moves a byte's row and column bits round by one; four rounds
// swap them.
void Transpose16(__m128i (&rows)[16]) {
  for (int round = 0; round < 4; ++round) {
    __m128i next[16];
    for (int k = 0; k < 8; ++k) {
      next[2 * k] = _mm_unpacklo_epi8(rows[k], rows[k + 8]);
      next[2 * k + 1] = _mm_unpackhi_epi8(rows[k], rows[k + 8]);
    }
    std::copy(std::begin(next), std::end(next), std::begin(rows));
  }
}

}  // namespace

bool TurnQuarter(GreyRaster& raster, bool clockwise, std::vector<std::uint8_t>& work) {
  if (!raster.valid()) return false;
  try {
    if (work.size() < raster.size()) work.resize(raster.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::uint8_t* turned = work.data();
  const std::size_t width = raster.width, height = raster.height;
  const std::uint8_t* old = raster.pixels;
  // The turned raster has `height` bytes a row and `width` rows: old column x
  // becomes row width - 1 - x read down (counterclockwise) or row x read up.
  auto put = [&](std::size_t y, std::size_t x) {
    const std::uint8_t pixel = old[y * width + x];
    if (clockwise) turned[x * height + (height - 1 - y)] = pixel;
    else turned[(width - 1 - x) * height + y] = pixel;
  };
  // Tiles of 64 x 64 old pixels, each as 16 x 16 blocks transposed in
  // registers: a tile reads whole cache lines of 64 old rows and writes whole
  // cache lines of 64 turned rows.
  const std::size_t fullWidth = width / 16 * 16, fullHeight = height / 16 * 16;
  constexpr std::size_t kTile = 64;
  for (std::size_t c0 = 0; c0 < fullHeight; c0 += kTile) {
    const std::size_t cEnd = std::min(c0 + kTile, fullHeight);
    for (std::size_t x0 = 0; x0 < fullWidth; x0 += kTile) {
      for (std::size_t cb = c0; cb < cEnd; cb += 16) {
        for (std::size_t xb = x0; xb < std::min(x0 + kTile, fullWidth); xb += 16) {
          __m128i block[16];
          for (int i = 0; i < 16; ++i) block[i] = Load(old + (cb + i) * width + xb);
          Transpose16(block);  // block[j] is old column xb + j, rows cb to cb + 15
          for (std::size_t j = 0; j < 16; ++j) {
            if (clockwise) Store(&turned[(xb + j) * height + (height - 16 - cb)], Reverse16(block[j]));
            else Store(&turned[(width - 1 - xb - j) * height + cb], block[j]);
          }
        }
      }
    }
    for (std::size_t y = c0; y < cEnd; ++y)
      for (std::size_t x = fullWidth; x < width; ++x) put(y, x);
  }
  for (std::size_t y = fullHeight; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x) put(y, x);
  std::copy_n(turned, raster.size(), raster.pixels);
  std::swap(raster.width, raster.height);
  return true;
}

namespace {

// One row, reversed or not, inverted or not, sixteen bytes at a time.
void PutRow(const std::uint8_t* from, std::uint8_t* to, std::size_t n, bool invert, bool reverse) {
  const __m128i flip = _mm_set1_epi8(static_cast<char>(invert ? 0xFF : 0));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_xor_si128(Load(from + i), flip);
    if (reverse) Store(to + n - 16 - i, Reverse16(block));
    else Store(to + i, block);
  }
  for (; i < n; ++i) to[reverse ? n - 1 - i : i] = static_cast<std::uint8_t>(from[i] ^ (invert ? 0xFF : 0));
}

}  // namespace

bool FlipAndInvert(const GreyRaster& raster, bool invert, bool across, bool down) {
  if (!raster.valid()) return false;
  const std::size_t width = raster.width;
  // Rows go through a copy, so that a row and the row it swaps with are each read before written.
  const std::unique_ptr<std::uint8_t[]> kept(new (std::nothrow) std::uint8_t[2 * width]);
  if (!kept) return false;
  std::uint8_t* top = kept.get();
  std::uint8_t* bottom = top + width;
  auto row = [&](int y) { return raster.pixels + static_cast<std::size_t>(y) * width; };
  if (!down) {
    for (int y = 0; y < raster.height; ++y) {
      std::memcpy(top, row(y), width);
      PutRow(top, row(y), width, invert, across);
    }
    return true;
  }
  for (int y = 0, other = raster.height - 1; y <= other; ++y, --other) {
    std::memcpy(top, row(y), width);
    std::memcpy(bottom, row(other), width);
    PutRow(bottom, row(y), width, invert, across);
    if (other != y) PutRow(top, row(other), width, invert, across);
  }
  return true;
}

bool TurnHalf(const GreyRaster& raster) { return FlipAndInvert(raster, false, true, true); }

bool MirrorRows(const GreyRaster& raster) { return FlipAndInvert(raster, false, true, false); }

bool InvertPixels(const GreyRaster& raster) { return FlipAndInvert(raster, true, false, false); }

}  // namespace korla::render
