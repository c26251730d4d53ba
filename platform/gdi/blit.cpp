#include "platform/gdi/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/rop.h"
#include "platform/kernel/errors.h"

namespace korla::gdi {

namespace {

// The source pixels [first, last) that one destination pixel of a stretch reads.
struct Span {
  LONG first, last;
};

// Maps destination index i of n onto source pixels of a range of m starting at origin.
Span SourceSpan(LONG i, LONG n, LONG m, LONG origin, bool mirror, bool nearest) {
  if (mirror) i = n - 1 - i;
  if (nearest || m <= n) {
    LONG s = static_cast<LONG>((static_cast<int64_t>(2 * i + 1) * m) / (2 * static_cast<int64_t>(n)));
    return {origin + s, origin + s + 1};
  }
  LONG first = static_cast<LONG>(static_cast<int64_t>(i) * m / n), last = static_cast<LONG>(static_cast<int64_t>(i + 1) * m / n);
  return {origin + first, origin + std::max(last, first + 1)};
}

// Reads the source for one destination pixel, folding the pixels a shrink
// drops by the stretch mode: AND keeps black, OR keeps white, HALFTONE averages.
bool Sample(const Surface& s, const ColorConverter& convert, const Surface& target, Span xs, Span ys, int mode, DWORD* raw) {
  if (xs.first < 0 || ys.first < 0 || xs.last > s.width() || ys.last > s.height()) return false;
  if (xs.last - xs.first == 1 && ys.last - ys.first == 1) {
    *raw = convert(s.GetRaw(xs.first, ys.first));
    return true;
  }
  if (mode == HALFTONE) {
    unsigned long r = 0, g = 0, b = 0, n = 0;
    for (LONG y = ys.first; y < ys.last; ++y)
      for (LONG x = xs.first; x < xs.last; ++x, ++n) {
        COLORREF c = convert.ColorOf(s.GetRaw(x, y));
        r += GetRValue(c);
        g += GetGValue(c);
        b += GetBValue(c);
      }
    *raw = target.RawOf(RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
    return true;
  }
  DWORD folded = mode == WHITEONBLACK ? 0 : 0xFFFFFFFFu;
  for (LONG y = ys.first; y < ys.last; ++y)
    for (LONG x = xs.first; x < xs.last; ++x) {
      DWORD v = convert(s.GetRaw(x, y));
      folded = mode == WHITEONBLACK ? (folded | v) : (folded & v);
    }
  *raw = folded;
  return true;
}

bool SharesMemory(const Surface& a, const Surface& b) {
  std::less<const BYTE*> before;
  return before(a.bits(), b.bits() + b.size()) && before(b.bits(), a.bits() + a.size());
}

// What one transfer onto a memory surface needs, worked out once.
struct BlitPlan {
  Surface& target;
  const Surface* source;  // null when the operation reads none
  const ColorConverter* convert;
  const Ink& pattern;
  bool needPattern;
  const Surface* mask;
  POINT maskOrigin;
  BYTE foreground, background;
  LONG left, top, dw, dh;  // the destination rectangle
  LONG sTop, sh;           // the source rows
  bool mirrorY, nearest;
  int mode;
  std::vector<Span> columns;  // the source columns of each destination column
  DWORD mask32;

  Span Column(LONG x) const { return columns[static_cast<std::size_t>(x - left)]; }
  Span SourceRows(LONG y) const { return SourceSpan(y - top, dh, sh, sTop, mirrorY, nearest); }
  // The pattern's raw value at a pixel, or d where the pattern leaves the pixel alone.
  DWORD PatternAt(LONG x, LONG y, DWORD d) const {
    DWORD p = 0;
    if (needPattern && !pattern.empty() && !pattern.At(x, y, &p)) p = d;
    return p;
  }
};

// Every pixel on its own: the rule that the row path follows, and the way
// for masks and for shrinks that fold several source pixels into one.
void PixelByPixel(const BlitPlan& t, const RECT& r) {
  for (LONG y = r.top; y < r.bottom; ++y) {
    Span ys{0, 0};
    if (t.source) ys = t.SourceRows(y);
    for (LONG x = r.left; x < r.right; ++x) {
      DWORD s = 0;
      if (t.source && !Sample(*t.source, *t.convert, t.target, t.Column(x), ys, t.mode, &s)) continue;
      DWORD p = t.needPattern ? t.PatternAt(x, y, t.target.GetRaw(x, y)) : 0;
      BYTE index = t.foreground;
      if (t.mask) {
        LONG mx = t.maskOrigin.x + (x - t.left), my = t.maskOrigin.y + (y - t.top);
        if (t.mask->Contains(mx, my) && t.mask->GetRaw(mx, my) == 0) index = t.background;
      }
      if (index == 0xCC) t.target.SetRaw(x, y, s);  // SRCCOPY
      else t.target.SetRaw(x, y, Rop3(index, p, s, t.target.GetRaw(x, y)) & t.mask32);
    }
  }
}

// Whether an operation reads the destination.
bool UsesDestination(BYTE index) { return ((index >> 1) & 0x55) != (index & 0x55); }

// Whole rows, where each destination pixel reads one source pixel at most
// and no mask chooses between operations: each source row is converted once
// (and again only when the next destination row reads another one), then
// laid on the destination row under the operation.
void RowByRow(const BlitPlan& t, const RECT& r) {
  LONG x0 = r.left, x1 = r.right;
  DWORD solid = 0;
  if (!t.source && !UsesDestination(t.foreground) && (!t.needPattern || t.pattern.empty() || t.pattern.Solid(&solid))) {
    DWORD value = Rop3(t.foreground, t.needPattern ? solid : 0, 0, 0) & t.mask32;
    for (LONG y = r.top; y < r.bottom; ++y) t.target.FillRow(y, x0, x1, value);
    return;
  }
  // The columns whose source pixel lies in the source: one run, as the map is monotonic.
  LONG sx0 = 0, sx1 = 0;
  bool straight = false;  // the run reads consecutive source columns left to right
  if (t.source) {
    auto inside = [&](LONG x) { return t.Column(x).first >= 0 && t.Column(x).first < t.source->width(); };
    while (x0 < x1 && !inside(x0)) ++x0;
    while (x1 > x0 && !inside(x1 - 1)) --x1;
    if (x0 == x1) return;
    sx0 = std::min(t.Column(x0).first, t.Column(x1 - 1).first);
    sx1 = std::max(t.Column(x0).first, t.Column(x1 - 1).first) + 1;
    straight = true;
    for (LONG x = x0; x < x1 && straight; ++x) straight = t.Column(x).first == sx0 + (x - x0);
  }
  LONG n = x1 - x0;
  std::vector<DWORD> converted(static_cast<std::size_t>(sx1 - sx0)), gathered(straight ? 0 : static_cast<std::size_t>(n)), row;
  const DWORD* s = straight ? converted.data() : gathered.data();
  LONG converting = -1;  // the source row in `converted`
  // A plain copy of colours onto a grey ramp goes from the source's bytes to the target's in one pass.
  bool greyBytes = t.source && straight && t.foreground == 0xCC && t.target.bpp() == 8 && t.convert->ColorsToGreys();
  for (LONG y = r.top; y < r.bottom; ++y) {
    if (t.source) {
      LONG sy = t.SourceRows(y).first;
      if (sy < 0 || sy >= t.source->height()) continue;
      if (greyBytes) {
        // The same source row as the row above (rows are consecutive while the source row is in range) copies it.
        BYTE* to = t.target.Row(y) + x0;
        if (sy == converting) std::memcpy(to, t.target.Row(y - 1) + x0, static_cast<std::size_t>(n));
        else t.convert->GreyRow(sy, sx0, n, to);
        converting = sy;
        continue;
      }
      if (sy != converting) {
        t.convert->ConvertRow(sy, sx0, sx1 - sx0, converted.data());
        if (!straight)
          for (LONG x = x0; x < x1; ++x) gathered[static_cast<std::size_t>(x - x0)] = converted[static_cast<std::size_t>(t.Column(x).first - sx0)];
        converting = sy;
      }
    }
    if (t.foreground == 0xCC) {
      t.target.WriteRow(y, x0, n, s);
      continue;
    }
    row.resize(static_cast<std::size_t>(n));
    t.target.ReadRow(y, x0, n, row.data());
    for (LONG i = 0; i < n; ++i) {
      DWORD& d = row[static_cast<std::size_t>(i)];
      d = Rop3(t.foreground, t.PatternAt(x0 + i, y, d), t.source ? s[i] : 0, d) & t.mask32;
    }
    t.target.WriteRow(y, x0, n, row.data());
  }
}

}  // namespace

bool Blit(DeviceContext& dest, BlitRect d, const BlitSource* source, BlitRect sr, const Surface* mask, POINT maskOrigin, DWORD rop4, BlitPath path) {
  Surface& target = dest.surface();
  BYTE foreground = Rop3Index(rop4), background = static_cast<BYTE>(rop4 >> 24);
  if (!mask) background = foreground;
  bool needSource = UsesSource(foreground) || UsesSource(background);
  bool needPattern = UsesPattern(foreground) || UsesPattern(background);
  if (needSource && !source) return false;

  LONG dw = std::abs(d.width), dh = std::abs(d.height);
  LONG left = d.width < 0 ? d.x + d.width : d.x, top = d.height < 0 ? d.y + d.height : d.y;
  LONG sw = std::abs(sr.width), sh = std::abs(sr.height);
  LONG sLeft = sr.width < 0 ? sr.x + sr.width : sr.x, sTop = sr.height < 0 ? sr.y + sr.height : sr.y;
  bool mirrorX = (d.width < 0) != (sr.width < 0), mirrorY = (d.height < 0) != (sr.height < 0);
  if (dw == 0 || dh == 0 || (needSource && (sw == 0 || sh == 0))) return true;

  if (DeviceDrawing* device = dest.Drawing()) {
    // A device takes transfers without a mask, whole.
    if (mask) return false;
    if (needSource) return device->Transfer(dest, d, *source, sr, foreground);
    Ink ink = needPattern ? Ink::OfBrush(dest, *dest.state.brush) : Ink();
    device->FillRects(dest, {RECT{left, top, left + dw, top + dh}}, ink, needPattern ? dest.state.brush.get() : nullptr, foreground);
    return true;
  }

  // A transfer within one surface's memory reads a copy, so overlapping parts read what was there before.
  std::optional<Surface> copy;
  BlitSource own;
  if (needSource && SharesMemory(*source->surface, target)) {
    copy.emplace(target);
    own = BlitSource{&*copy, source->monochromeDdb, source->bkColor};
    source = &own;
  }

  const DcState& st = dest.state;
  Ink pattern = needPattern ? Ink::OfBrush(dest, *st.brush) : Ink();
  std::optional<ColorConverter> convert;
  if (needSource)
    convert.emplace(*source->surface, source->monochromeDdb, source->bkColor, target, dest.MonochromeTarget(), st.textColor, st.bkColor);
  int mode = st.stretchMode;
  bool nearest = mode == COLORONCOLOR;
  Region visible = Region::Combine(dest.Visible(), Region(RECT{left, top, left + dw, top + dh}), RGN_AND);

  // A plain copy between surfaces of one format moves whole rows.
  bool plainCopy = needSource && !mask && foreground == 0xCC && convert->identity() && source->surface->bpp() == target.bpp() && target.bpp() >= 8 &&
                   dw == sw && dh == sh && !mirrorX && !mirrorY;
  if (plainCopy && path == BlitPath::Rows) {
    LONG bytes = target.bpp() / 8;
    const Surface& src = *source->surface;
    for (const RECT& r : visible.rects()) {
      // Only the part that lies inside the source is copied.
      LONG x0 = std::max(r.left, left - sLeft), x1 = std::min(r.right, left - sLeft + src.width());
      for (LONG y = r.top; y < r.bottom && x0 < x1; ++y) {
        LONG sy = y - top + sTop;
        if (sy < 0 || sy >= src.height()) continue;
        std::memcpy(target.Row(y) + x0 * bytes, src.Row(sy) + (x0 - left + sLeft) * bytes, static_cast<std::size_t>(x1 - x0) * bytes);
      }
    }
    return true;
  }

  BlitPlan t{target,    needSource ? source->surface : nullptr, convert ? &*convert : nullptr, pattern, needPattern, mask, maskOrigin, foreground,
             background, left, top, dw, dh, sTop, sh, mirrorY, nearest, mode, {}, target.RawMask()};
  if (needSource)
    for (LONG i = 0; i < dw; ++i) t.columns.push_back(SourceSpan(i, dw, sw, sLeft, mirrorX, nearest));
  // Rows where each destination pixel reads one source pixel at most: no fold of a shrink.
  bool rows = path == BlitPath::Rows && !mask && (!needSource || ((nearest || sw <= dw) && (nearest || sh <= dh)));
  for (const RECT& r : visible.rects()) rows ? RowByRow(t, r) : PixelByPixel(t, r);
  return true;
}

BlitRect LayoutBlitRect(const DeviceContext& dc, BlitRect r, bool noMirror) {
  if (dc.Mirrored()) {
    r.x += 1;
    if (noMirror || (dc.state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED)) r = BlitRect{r.x + r.width, r.y, -r.width, r.height};
  }
  return r;
}

BlitRect DeviceBlitRect(const DeviceContext& dc, double x, double y, double width, double height, bool noMirror) {
  POINT a = dc.DevicePoint(x, y), b = dc.DevicePoint(x + width, y + height);
  return LayoutBlitRect(dc, BlitRect{a.x, a.y, b.x - a.x, b.y - a.y}, noMirror);
}

void PatternFill(DeviceContext& dc, const RECT& rect, DWORD rop) {
  Blit(dc, BlitRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}, nullptr, BlitRect{0, 0, 0, 0}, nullptr, POINT{0, 0}, rop);
}

}  // namespace korla::gdi

using namespace korla::gdi;

namespace {

BOOL Transfer(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight, const Surface* mask,
              POINT maskOrigin, DWORD rop4, bool noMirror = false) {
  auto d = LookupDC(dest);
  if (!d) return FALSE;
  BYTE index = Rop3Index(rop4);
  bool needSource = UsesSource(index) || (mask && UsesSource(static_cast<BYTE>(rop4 >> 24)));
  BlitRect target = DeviceBlitRect(*d, x, y, width, height, noMirror);
  if (!needSource) return Blit(*d, target, nullptr, BlitRect{0, 0, 0, 0}, mask, maskOrigin, rop4);
  auto s = LookupDC(src);
  if (!s) return FALSE;
  BlitSource source{&s->surface(), s->MonochromeTarget(), s->state.bkColor};
  return Blit(*d, target, &source, DeviceBlitRect(*s, xSrc, ySrc, srcWidth, srcHeight), mask, maskOrigin, rop4)
             ? TRUE
             : FALSE;
}

}  // namespace

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  return Transfer(dest, x, y, width, height, src, xSrc, ySrc, width, height, nullptr, POINT{0, 0}, rop & ~NOMIRRORBITMAP,
                  (rop & NOMIRRORBITMAP) != 0);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop) {
  return Transfer(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, nullptr, POINT{0, 0}, rop & ~NOMIRRORBITMAP,
                  (rop & NOMIRRORBITMAP) != 0);
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  if (UsesSource(Rop3Index(rop))) return FALSE;
  return Transfer(dc, x, y, width, height, nullptr, 0, 0, 0, 0, nullptr, POINT{0, 0}, rop);
}

namespace {

korla::kernel::FailureSwitch& MaskBltSwitch() {
  static auto* s = new korla::kernel::FailureSwitch("KORLA_FAIL_MASKBLT");
  return *s;
}

}  // namespace

void korla::gdi::FailMaskBltAfter(long succeeding, long failing) { MaskBltSwitch().Set(succeeding, failing); }

BOOL WINAPI MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask, int yMask, DWORD rop4) {
  if (!MaskBltSwitch().Allow()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (!mask) return BitBlt(dest, x, y, width, height, src, xSrc, ySrc, rop4 & 0x00FFFFFFu);
  auto bitmap = Lookup<Bitmap>(mask);
  if (!bitmap || bitmap->surface->bpp() != 1) return FALSE;
  return Transfer(dest, x, y, width, height, src, xSrc, ySrc, width, height, bitmap->surface.get(), POINT{xMask, yMask}, rop4);
}

BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                           UINT transparent) {
  auto d = LookupDC(dest);
  auto s = LookupDC(src);
  // No mirroring by negative sizes, and the source must lie inside its surface.
  BlitRect to = d ? DeviceBlitRect(*d, x, y, width, height) : BlitRect{};
  BlitRect from = s ? DeviceBlitRect(*s, xSrc, ySrc, srcWidth, srcHeight) : BlitRect{};
  LONG fromLeft = std::min(from.x, from.x + from.width), fromTop = std::min(from.y, from.y + from.height);
  if (!d || !s || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 || fromLeft < 0 || fromTop < 0 ||
      fromLeft + std::abs(from.width) > s->surface().width() || fromTop + std::abs(from.height) > s->surface().height()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG w = std::abs(to.width), h = std::abs(to.height);
  if (w == 0 || h == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
  // The source stretched to the destination's size by whole pixels, so that
  // no colour is blended into the transparent one; then copied where it differs.
  auto stretched = Surface::Make(w, h, 32, true);
  auto mask = Surface::Make(w, h, 1, true, MonochromePalette());
  if (!stretched || !mask) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  DeviceContext scratch(stretched);
  scratch.state.stretchMode = COLORONCOLOR;
  scratch.state.textColor = d->state.textColor;  // a monochrome source takes the destination's colours
  scratch.state.bkColor = d->state.bkColor;
  BlitSource source{&s->surface(), s->MonochromeTarget(), s->state.bkColor};
  Blit(scratch, BlitRect{to.width < 0 ? w : 0, to.height < 0 ? h : 0, to.width, to.height}, &source, from, nullptr, POINT{0, 0}, SRCCOPY);
  DWORD key = stretched->RawOf(transparent & 0xFFFFFFu);
  for (LONG row = 0; row < h; ++row)
    for (LONG col = 0; col < w; ++col) mask->SetRaw(col, row, stretched->GetRaw(col, row) != key ? 1 : 0);
  BlitSource copy{stretched.get(), false, RGB(255, 255, 255)};
  constexpr DWORD kCopyWhereMasked = 0xAACC0020;  // MAKEROP4(SRCCOPY, the destination)
  Blit(*d, BlitRect{std::min(to.x, to.x + to.width), std::min(to.y, to.y + to.height), w, h}, &copy, BlitRect{0, 0, w, h}, mask.get(),
       POINT{0, 0}, kCopyWhereMasked);
  return TRUE;
}
