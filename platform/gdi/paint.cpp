#include "platform/gdi/paint.h"

#include <emmintrin.h>

#include <cstring>

#include "platform/gdi/rop.h"

namespace korla::gdi {

namespace {

// The hatch styles HS_HORIZONTAL..HS_DIAGCROSS as 8 x 8 bits, most significant bit leftmost.
constexpr BYTE kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top-left to bottom-right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Colours to the nearest greys of a grey ramp (the mean, rounded), straight
// from a row's bytes: blue, green, red, then what the format has more.
template <int kBytes>
void GreysOf(const BYTE* p, LONG n, DWORD* out) {
  for (; n > 0; --n, p += kBytes) *out++ = (p[0] + p[1] + p[2] + 1u) / 3;
}

// The same greys as bytes, sixteen at a time: four pixels' blue + green +
// red + 1 in 32-bit lanes, packed to 16 bits, where a third of a sum s <= 766
// is (s * 0xAAAB) >> 17, the high half of the product shifted once more.
template <int kBytes>
void GreyBytesOf(const BYTE* p, LONG n, BYTE* out) {
  const __m128i low = _mm_set1_epi32(0xFF), one = _mm_set1_epi32(1), third = _mm_set1_epi16(static_cast<short>(0xAAAB));
  auto sums = [&](const BYTE* q) {
    __m128i v;
    if constexpr (kBytes == 4) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    } else {
      // A pixel's 3 bytes read as 4: the fourth belongs to the next pixel and is masked off.
      int w[4];
      for (int k = 0; k < 4; ++k) std::memcpy(&w[k], q + k * 3, 4);
      v = _mm_setr_epi32(w[0], w[1], w[2], w[3]);
    }
    __m128i b = _mm_and_si128(v, low), g = _mm_and_si128(_mm_srli_epi32(v, 8), low), r = _mm_and_si128(_mm_srli_epi32(v, 16), low);
    return _mm_add_epi32(_mm_add_epi32(b, g), _mm_add_epi32(r, one));
  };
  auto thirds = [&](__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mulhi_epu16(_mm_packs_epi32(a, b), third), 1); };
  LONG i = 0;
  // 3-byte pixels stop a pixel early, so that the last 4-byte read stays within the n pixels.
  for (; i + 16 + (kBytes == 3 ? 1 : 0) <= n; i += 16, p += 16 * kBytes) {
    __m128i first = thirds(sums(p), sums(p + 4 * kBytes)), second = thirds(sums(p + 8 * kBytes), sums(p + 12 * kBytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
  }
  for (; i < n; ++i, p += kBytes) out[i] = static_cast<BYTE>((p[0] + p[1] + p[2] + 1u) / 3);
}

}  // namespace

const BYTE* HatchRows(ULONG_PTR style) { return kHatches[style < 6 ? style : 0]; }

Ink Ink::Solid(const Surface& target, COLORREF color) {
  Ink ink;
  ink.width_ = ink.height_ = 1;
  ink.raw_ = {target.RawOf(color)};
  return ink;
}

Ink Ink::OfBrush(DeviceContext& dc, const Brush& brush) {
  const Surface& target = dc.surface();
  const DcState& s = dc.state;
  switch (brush.log.lbStyle) {
    case BS_SOLID: return Solid(target, brush.dcBrush ? s.dcBrushColor : brush.log.lbColor);
    case BS_HATCHED: {
      Ink ink;
      ink.width_ = ink.height_ = 8;
      ink.origin_ = s.brushOrg;
      const BYTE* rows = HatchRows(brush.log.lbHatch);
      DWORD line = target.RawOf(brush.log.lbColor), background = target.RawOf(s.bkColor);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = (rows[y] >> (7 - x)) & 1;
          ink.raw_.push_back(on ? line : background);
          if (s.bkMode == TRANSPARENT) ink.opaque_.push_back(on);
        }
      return ink;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
      if (!brush.pattern) return Ink();
      const Surface& pattern = *brush.pattern;
      ColorConverter convert(pattern, brush.monochromeDdbPattern, s.bkColor, target, dc.MonochromeTarget(), s.textColor, s.bkColor);
      Ink ink;
      ink.width_ = pattern.width();
      ink.height_ = pattern.height();
      ink.origin_ = s.brushOrg;
      for (LONG y = 0; y < pattern.height(); ++y)
        for (LONG x = 0; x < pattern.width(); ++x) ink.raw_.push_back(convert(pattern.GetRaw(x, y)));
      return ink;
    }
    default: return Ink();
  }
}

Ink Ink::OfPen(DeviceContext& dc, const Pen& pen) {
  if ((pen.style & PS_STYLE_MASK) == PS_NULL) return Ink();
  if (pen.dcPen) return Solid(dc.surface(), dc.state.dcPenColor);
  if (pen.brush.lbStyle == BS_SOLID) return Solid(dc.surface(), pen.brush.lbColor);
  Brush brush;
  brush.log = pen.brush;
  return OfBrush(dc, brush);
}

ColorConverter::ColorConverter(const Surface& source, bool monochromeSource, COLORREF sourceBk, const Surface& target, bool monochromeTarget,
                               COLORREF targetText, COLORREF targetBk)
    : source_(source), target_(target), sourceBk_(sourceBk) {
  if (monochromeSource) {
    if (monochromeTarget) {
      identity_ = true;
      colors_ = {RGB(0, 0, 0), RGB(255, 255, 255)};
    } else {
      colors_ = {targetText, targetBk};
      table_ = {target.RawOf(targetText), target.RawOf(targetBk)};
    }
    return;
  }
  if (source.bpp() <= 8)
    for (const RGBQUAD& q : source.palette()) colors_.push_back(ColorOfQuad(q));
  if (monochromeTarget) {
    toMonochrome_ = true;
    return;
  }
  greyRampTarget_ = target.palette().size() == 256;
  for (std::size_t i = 0; greyRampTarget_ && i < 256; ++i) greyRampTarget_ = ColorOfQuad(target.palette()[i]) == RGB(i, i, i);
  bool samePalette = source.palette().size() == target.palette().size();
  for (std::size_t i = 0; samePalette && i < source.palette().size(); ++i)
    samePalette = ColorOfQuad(source.palette()[i]) == ColorOfQuad(target.palette()[i]);
  if (source.bpp() == target.bpp() && samePalette) {
    identity_ = true;
    return;
  }
  for (COLORREF c : colors_) table_.push_back(target.RawOf(c));
}

COLORREF ColorConverter::ColorOf(DWORD raw) const { return raw < colors_.size() ? colors_[raw] : source_.ColorOf(raw); }

DWORD ColorConverter::operator()(DWORD raw) const {
  if (identity_) return raw;
  if (toMonochrome_) return ColorOf(raw) == sourceBk_ ? 1 : 0;
  if (source_.bpp() <= 8) return raw < table_.size() ? table_[raw] : 0;
  if (target_.bpp() > 8) return raw;  // both hold 0x00RRGGBB
  if (greyRampTarget_) return (((raw >> 16) & 0xFF) + ((raw >> 8) & 0xFF) + (raw & 0xFF) + 1) / 3;
  auto [it, added] = cache_.try_emplace(raw, 0);
  if (added) it->second = target_.RawOf(source_.ColorOf(raw));
  return it->second;
}

bool ColorConverter::ColorsToGreys() const { return source_.bpp() > 8 && !identity_ && !toMonochrome_ && target_.bpp() <= 8 && greyRampTarget_; }

void ColorConverter::GreyRow(LONG y, LONG x0, LONG n, BYTE* out) const {
  if (source_.bpp() == 24) GreyBytesOf<3>(source_.Row(y) + x0 * 3, n, out);
  else GreyBytesOf<4>(source_.Row(y) + x0 * 4, n, out);
}

void ColorConverter::ConvertRow(LONG y, LONG x0, LONG n, DWORD* out) const {
  bool direct = source_.bpp() > 8;
  if (ColorsToGreys()) {
    if (source_.bpp() == 24) GreysOf<3>(source_.Row(y) + x0 * 3, n, out);
    else GreysOf<4>(source_.Row(y) + x0 * 4, n, out);
    return;
  }
  source_.ReadRow(y, x0, n, out);
  if (identity_ || (direct && !toMonochrome_ && target_.bpp() > 8)) return;
  if (!direct && !toMonochrome_) {
    for (LONG i = 0; i < n; ++i) out[i] = out[i] < table_.size() ? table_[out[i]] : 0;
    return;
  }
  for (LONG i = 0; i < n; ++i) out[i] = (*this)(out[i]);
}

void PaintSpan(Surface& surface, const Region& visible, LONG y, LONG x0, LONG x1, const Ink& ink, int rop2) {
  if (ink.empty()) return;
  BYTE rop = Rop2AsRop3(rop2);
  DWORD mask = surface.RawMask();
  DWORD solid;
  if (rop2 == R2_COPYPEN && ink.Solid(&solid)) {
    visible.ForEachInRow(y, [&](LONG left, LONG right) {
      if (std::max(x0, left) < std::min(x1, right)) surface.FillRow(y, std::max(x0, left), std::min(x1, right), solid);
    });
    return;
  }
  visible.ForEachInRow(y, [&](LONG left, LONG right) {
    for (LONG x = std::max(x0, left); x < std::min(x1, right); ++x) {
      DWORD p;
      if (!ink.At(x, y, &p)) continue;
      surface.SetRaw(x, y, rop2 == R2_COPYPEN ? p : Rop3(rop, p, 0, surface.GetRaw(x, y)) & mask);
    }
  });
}

}  // namespace korla::gdi
