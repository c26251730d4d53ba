// Block transfers of the engine: copies, raster operations with brush and
// mask, stretching, parallelograms, transparency, alpha and gradients.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/engine/objects.h"
#include "platform/gdi/engine/pixels.h"
#include "platform/gdi/rop.h"

using namespace korla::gdi::engine;
using korla::gdi::Rop3;
using korla::gdi::UsesPattern;
using korla::gdi::UsesSource;

namespace {

RECTL Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

ULONG Translate(XLATEOBJ* xlate, ULONG value) { return xlate ? XLATEOBJ_iXlate(xlate, value) : value; }

bool SameSurface(const SURFOBJ* a, const SURFOBJ* b) { return a && b && a->pvScan0 == b->pvScan0; }

BYTE* RowAt(const SURFOBJ& so, LONG y) { return static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta; }

// Rows of the destination rectangle in an order that reads each source row
// before the copy overwrites it when source and destination overlap.
template <class F>
void ForEachRow(const RECTL& r, bool bottomUp, F&& f) {
  if (bottomUp)
    for (LONG y = r.bottom - 1; y >= r.top; --y) f(y);
  else
    for (LONG y = r.top; y < r.bottom; ++y) f(y);
}

// Copies a plain source rectangle by whole bytes where formats match and no translation is asked.
bool FastCopy(SURFOBJ* dst, SURFOBJ* src, XLATEOBJ* xlate, const std::vector<RECTL>& visible, const RECTL& target, POINTL origin) {
  int bits = BitsOf(dst->iBitmapFormat);
  if (dst->iBitmapFormat != src->iBitmapFormat || bits < 8 || (xlate && (xlate->flXlate & XO_TABLE))) return false;
  std::size_t bytes = static_cast<std::size_t>(bits / 8);
  bool bottomUp = SameSurface(dst, src) && origin.y < target.top;
  for (const RECTL& r : visible) {
    LONG sx = origin.x + (r.left - target.left);
    ForEachRow(r, bottomUp, [&](LONG y) {
      LONG sy = origin.y + (y - target.top);
      BYTE* to = RowAt(*dst, y) + r.left * bytes;
      const BYTE* from = RowAt(*src, sy) + sx * bytes;
      std::memmove(to, from, static_cast<std::size_t>(r.right - r.left) * bytes);
    });
  }
  return true;
}

// The destination rectangle cut so that every pixel it reads lies in the source.
RECTL CutToSource(RECTL target, const SURFOBJ& src, POINTL origin) {
  LONG dx = target.left - origin.x, dy = target.top - origin.y;
  return Intersect(target, RECTL{dx, dy, dx + src.sizlBitmap.cx, dy + src.sizlBitmap.cy});
}

// Maps destination pixels of a stretch to source pixels (nearest, mirrored where one rectangle is reversed).
struct StretchMap {
  RECTL dest, src;
  bool flipX, flipY;
  StretchMap(const RECTL& d, const RECTL& s)
      : dest(Ordered(d)), src(Ordered(s)), flipX((d.right < d.left) != (s.right < s.left)), flipY((d.bottom < d.top) != (s.bottom < s.top)) {}
  static LONG Map(LONG i, LONG dFrom, LONG dTo, LONG sFrom, LONG sTo, bool flip) {
    LONG n = dTo - dFrom, m = sTo - sFrom;
    LONG k = static_cast<LONG>((static_cast<int64_t>(i - dFrom) * 2 + 1) * m / (2 * static_cast<int64_t>(n)));
    return flip ? sTo - 1 - k : sFrom + k;
  }
  LONG X(LONG x) const { return Map(x, dest.left, dest.right, src.left, src.right, flipX); }
  LONG Y(LONG y) const { return Map(y, dest.top, dest.bottom, src.top, src.bottom, flipY); }
};

bool InSurface(const SURFOBJ& so, LONG x, LONG y) { return x >= 0 && y >= 0 && x < so.sizlBitmap.cx && y < so.sizlBitmap.cy; }

// A plain stretched copy between bitmaps of one format of whole bytes, with
// no translation table, by rows: the columns' source pixels are worked out
// once, and a row that reads the same source row as the row above copies it.
// Columns that read consecutive source pixels form runs; where the runs are
// long (a copy one to one or a slight shrink), each is copied whole.
bool FastStretch(SURFOBJ* dst, SURFOBJ* src, XLATEOBJ* xlate, const std::vector<RECTL>& visible, const StretchMap& map) {
  int bits = BitsOf(dst->iBitmapFormat);
  if (dst->iBitmapFormat != src->iBitmapFormat || bits < 8 || (xlate && (xlate->flXlate & XO_TABLE)) || SameSurface(dst, src)) return false;
  std::size_t bytes = static_cast<std::size_t>(bits / 8);
  struct Run {
    std::size_t at;  // the first column of the run
    LONG from;       // its source pixel
    std::size_t length;
  };
  std::vector<LONG> columns;
  std::vector<Run> runs;
  for (const RECTL& r : visible) {
    // The columns whose source pixel lies in the source: one run, as the map is monotonic.
    auto inside = [&](LONG x) { return map.X(x) >= 0 && map.X(x) < src->sizlBitmap.cx; };
    LONG x0 = r.left, x1 = r.right;
    while (x0 < x1 && !inside(x0)) ++x0;
    while (x1 > x0 && !inside(x1 - 1)) --x1;
    if (x0 >= x1) continue;
    columns.clear();
    runs.clear();
    for (LONG x = x0; x < x1; ++x) {
      columns.push_back(map.X(x));
      if (!runs.empty() && columns.back() == runs.back().from + static_cast<LONG>(runs.back().length)) ++runs.back().length;
      else runs.push_back(Run{columns.size() - 1, columns.back(), 1});
    }
    std::size_t n = columns.size();
    bool byRuns = runs.size() * 8 <= n || runs.size() == 1;
    LONG above = -1;  // the source row of the row above, when this loop wrote it
    for (LONG y = r.top; y < r.bottom; ++y) {
      LONG sy = map.Y(y);
      if (sy < 0 || sy >= src->sizlBitmap.cy) {
        above = -1;
        continue;
      }
      BYTE* to = RowAt(*dst, y) + x0 * bytes;
      const BYTE* from = RowAt(*src, sy);
      if (sy == above) std::memcpy(to, RowAt(*dst, y - 1) + x0 * bytes, n * bytes);
      else if (byRuns)
        for (const Run& run : runs) std::memcpy(to + run.at * bytes, from + run.from * bytes, run.length * bytes);
      else if (bytes == 1)
        for (std::size_t i = 0; i < n; ++i) to[i] = from[columns[i]];
      else
        for (std::size_t i = 0; i < n; ++i) std::memcpy(to + i * bytes, from + columns[i] * bytes, bytes);
      above = sy;
    }
  }
  return true;
}

// Grey level of a 0x00RRGGBB colour.
ULONG Grey(ULONG rgb) { return (77 * ((rgb >> 16) & 0xFF) + 151 * ((rgb >> 8) & 0xFF) + 28 * (rgb & 0xFF)) >> 8; }

// A colour as a destination pixel: 24 and 32 bits take it as it is; 8-bit
// and 1-bit printer surfaces are grey ramps (8 bits: the grey; 1 bit: white from the middle grey up).
ULONG PixelOfColor(const SURFOBJ& so, ULONG rgb) {
  switch (so.iBitmapFormat) {
    case BMF_1BPP: return Grey(rgb) >= 128 ? 1 : 0;
    case BMF_4BPP: return Grey(rgb) >> 4;
    case BMF_8BPP: return Grey(rgb);
    default: return rgb & 0xFFFFFF;
  }
}

// Channels of a destination pixel for blending (a grey ramp below 16 bits).
void Channels(const SURFOBJ& so, ULONG pixel, int out[3]) {
  if (BitsOf(so.iBitmapFormat) >= 16) {
    out[0] = static_cast<int>((pixel >> 16) & 0xFF);
    out[1] = static_cast<int>((pixel >> 8) & 0xFF);
    out[2] = static_cast<int>(pixel & 0xFF);
    return;
  }
  int max = static_cast<int>(PixelMask(so));
  int grey = static_cast<int>(pixel) * 255 / max;
  out[0] = out[1] = out[2] = grey;
}

ULONG PixelOfChannels(const SURFOBJ& so, const int c[3]) {
  ULONG rgb = static_cast<ULONG>(c[0]) << 16 | static_cast<ULONG>(c[1]) << 8 | static_cast<ULONG>(c[2]);
  if (BitsOf(so.iBitmapFormat) >= 16) return rgb;
  return PixelOfColor(so, rgb);
}

}  // namespace

BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc,
                        POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  if (!Drawable(psoTrg) || !prclTrg) return FALSE;
  BYTE fore = static_cast<BYTE>(rop4 & 0xFF), back = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  // Without a mask surface the brush's implicit mask, if it has one, chooses the operation.
  BrushInk ink(pbo, pptlBrush);
  bool masked = fore != back && (psoMask || ink.Masked());
  if (!masked) back = fore;
  bool source = UsesSource(fore) || UsesSource(back);
  if (source && (!Drawable(psoSrc) || !pptlSrc)) return FALSE;
  if (masked && psoMask && (!Drawable(psoMask) || psoMask->iBitmapFormat != BMF_1BPP)) return FALSE;
  if ((UsesPattern(fore) || UsesPattern(back)) && !ink.valid()) return FALSE;

  RECTL target = Intersect(Ordered(*prclTrg), SurfaceBounds(*psoTrg));
  POINTL origin = source ? POINTL{pptlSrc->x + (target.left - std::min(prclTrg->left, prclTrg->right)),
                                  pptlSrc->y + (target.top - std::min(prclTrg->top, prclTrg->bottom))}
                         : POINTL{0, 0};
  POINTL maskOrigin = pptlMask ? *pptlMask : POINTL{0, 0};
  maskOrigin.x += target.left - std::min(prclTrg->left, prclTrg->right);
  maskOrigin.y += target.top - std::min(prclTrg->top, prclTrg->bottom);
  RECTL reach = source ? CutToSource(target, *psoSrc, origin) : target;
  std::vector<RECTL> visible = VisibleRects(pco, reach);
  if (source && !masked && fore == 0xCC && FastCopy(psoTrg, psoSrc, pxlo, visible, target, origin)) return TRUE;

  ULONG mask = PixelMask(*psoTrg);
  bool bottomUp = source && SameSurface(psoTrg, psoSrc) && origin.y < target.top;
  std::vector<ULONG> row;
  for (const RECTL& r : visible) {
    ForEachRow(r, bottomUp, [&](LONG y) {
      LONG sy = origin.y + (y - target.top);
      row.resize(static_cast<std::size_t>(r.right - r.left));
      if (source)
        for (LONG x = r.left; x < r.right; ++x) row[x - r.left] = Translate(pxlo, GetPixel(*psoSrc, origin.x + (x - target.left), sy));
      for (LONG x = r.left; x < r.right; ++x) {
        BYTE rop = fore;
        if (masked && psoMask) {
          LONG mx = maskOrigin.x + (x - target.left), my = maskOrigin.y + (y - target.top);
          rop = InSurface(*psoMask, mx, my) && GetPixel(*psoMask, mx, my) ? fore : back;
        } else if (masked) {
          rop = ink.MaskAt(x, y) ? fore : back;
        }
        ULONG s = source ? row[x - r.left] : 0;
        ULONG p = UsesPattern(rop) ? ink.At(x, y) : 0;
        SetPixel(*psoTrg, x, y, Rop3(rop, p, s, GetPixel(*psoTrg, x, y)) & mask);
      }
    });
  }
  return TRUE;
}

BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                               POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  if (!Drawable(psoDest) || !Drawable(psoSrc) || !prclDest || !prclSrc) return FALSE;
  if (prclDest->left == prclDest->right || prclDest->top == prclDest->bottom || prclSrc->left == prclSrc->right ||
      prclSrc->top == prclSrc->bottom)
    return TRUE;
  BYTE rop = static_cast<BYTE>(rop4 & 0xFF);
  BrushInk ink(pbo, pptlHTOrg);
  if (UsesPattern(rop) && !ink.valid()) return FALSE;
  StretchMap map(*prclDest, *prclSrc);
  std::vector<RECTL> visible = VisibleRects(pco, Intersect(map.dest, SurfaceBounds(*psoDest)));
  if (rop == 0xCC && !psoMask && FastStretch(psoDest, psoSrc, pxlo, visible, map)) return TRUE;
  ULONG mask = PixelMask(*psoDest);
  for (const RECTL& r : visible) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      LONG sy = map.Y(y);
      for (LONG x = r.left; x < r.right; ++x) {
        LONG sx = map.X(x);
        if (!InSurface(*psoSrc, sx, sy)) continue;
        if (psoMask) {
          LONG mx = (pptlMask ? pptlMask->x : 0) + (sx - map.src.left), my = (pptlMask ? pptlMask->y : 0) + (sy - map.src.top);
          if (!InSurface(*psoMask, mx, my) || !GetPixel(*psoMask, mx, my)) continue;
        }
        ULONG s = Translate(pxlo, GetPixel(*psoSrc, sx, sy));
        ULONG p = UsesPattern(rop) ? ink.At(x, y) : 0;
        SetPixel(*psoDest, x, y, (rop == 0xCC ? s : Rop3(rop, p, s, GetPixel(*psoDest, x, y))) & mask);
      }
    }
  }
  return TRUE;
}

BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                            POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, nullptr, 0xCCCC);
}

BOOL APIENTRY EngPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                        POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl, ULONG iMode) {
  if (!Drawable(psoTrg) || !Drawable(psoSrc) || !pptfx || !prcl) return FALSE;
  // Corners A (upper left), B (upper right) and C (lower left) of the parallelogram, in pixels.
  double ax = pptfx[0].x / 16.0, ay = pptfx[0].y / 16.0;
  double ux = pptfx[1].x / 16.0 - ax, uy = pptfx[1].y / 16.0 - ay;
  double vx = pptfx[2].x / 16.0 - ax, vy = pptfx[2].y / 16.0 - ay;
  double det = ux * vy - uy * vx;
  if (std::fabs(det) < 1e-9) return TRUE;
  double dx = ax + ux + vx, dy = ay + uy + vy;  // the fourth corner, for the bounds
  RECTL box{static_cast<LONG>(std::floor(std::min({ax, ax + ux, ax + vx, dx}))), static_cast<LONG>(std::floor(std::min({ay, ay + uy, ay + vy, dy}))),
            static_cast<LONG>(std::ceil(std::max({ax, ax + ux, ax + vx, dx}))) + 1, static_cast<LONG>(std::ceil(std::max({ay, ay + uy, ay + vy, dy}))) + 1};
  RECTL src = Ordered(*prcl);
  LONG w = src.right - src.left, h = src.bottom - src.top;
  ULONG mask = PixelMask(*psoTrg);
  for (const RECTL& r : VisibleRects(pco, Intersect(box, SurfaceBounds(*psoTrg)))) {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        double px = x + 0.5 - ax, py = y + 0.5 - ay;  // pixel centres
        double u = (px * vy - py * vx) / det, v = (ux * py - uy * px) / det;
        if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
        LONG sx = src.left + static_cast<LONG>(u * w), sy = src.top + static_cast<LONG>(v * h);
        if (!InSurface(*psoSrc, sx, sy)) continue;
        if (psoMsk && pptl) {
          LONG mx = pptl->x + (sx - src.left), my = pptl->y + (sy - src.top);
          if (!InSurface(*psoMsk, mx, my) || !GetPixel(*psoMsk, mx, my)) continue;
        }
        SetPixel(*psoTrg, x, y, Translate(pxlo, GetPixel(*psoSrc, sx, sy)) & mask);
      }
  }
  return TRUE;
}

BOOL APIENTRY EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst, RECTL* prclSrc, ULONG iTransColor,
                                ULONG ulReserved) {
  if (!Drawable(psoDst) || !Drawable(psoSrc) || !prclDst || !prclSrc) return FALSE;
  if (prclDst->left == prclDst->right || prclDst->top == prclDst->bottom || prclSrc->left == prclSrc->right || prclSrc->top == prclSrc->bottom)
    return TRUE;
  StretchMap map(*prclDst, *prclSrc);
  ULONG mask = PixelMask(*psoDst);
  for (const RECTL& r : VisibleRects(pco, Intersect(map.dest, SurfaceBounds(*psoDst))))
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        LONG sx = map.X(x), sy = map.Y(y);
        if (!InSurface(*psoSrc, sx, sy)) continue;
        ULONG s = GetPixel(*psoSrc, sx, sy);
        if (s == iTransColor) continue;
        SetPixel(*psoDst, x, y, Translate(pxlo, s) & mask);
      }
  return TRUE;
}

BOOL APIENTRY EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  if (!Drawable(psoDest) || !Drawable(psoSrc) || !prclDest || !prclSrc || !pBlendObj) return FALSE;
  if (prclDest->left == prclDest->right || prclDest->top == prclDest->bottom || prclSrc->left == prclSrc->right || prclSrc->top == prclSrc->bottom)
    return TRUE;
  const BLENDFUNCTION& f = pBlendObj->BlendFunction;
  bool perPixel = (f.AlphaFormat & AC_SRC_ALPHA) && psoSrc->iBitmapFormat == BMF_32BPP;
  StretchMap map(*prclDest, *prclSrc);
  for (const RECTL& r : VisibleRects(pco, Intersect(map.dest, SurfaceBounds(*psoDest))))
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        LONG sx = map.X(x), sy = map.Y(y);
        if (!InSurface(*psoSrc, sx, sy)) continue;
        ULONG raw = GetPixel(*psoSrc, sx, sy);
        int s[3], d[3], out[3];
        Channels(*psoDest, Translate(pxlo, raw), s);
        Channels(*psoDest, GetPixel(*psoDest, x, y), d);
        int constant = f.SourceConstantAlpha;
        if (perPixel) {
          // Premultiplied source: dest = src * constant + dest * (1 - srcAlpha * constant).
          int alpha = static_cast<int>(raw >> 24) * constant / 255;
          for (int i = 0; i < 3; ++i) out[i] = std::min(255, s[i] * constant / 255 + d[i] * (255 - alpha) / 255);
        } else {
          for (int i = 0; i < 3; ++i) out[i] = (s[i] * constant + d[i] * (255 - constant)) / 255;
        }
        SetPixel(*psoDest, x, y, PixelOfChannels(*psoDest, out));
      }
  return TRUE;
}

BOOL APIENTRY EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                              RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
  if (!Drawable(psoDest) || !pVertex || !pMesh) return FALSE;
  auto color = [](double r, double g, double b) {
    auto c = [](double v) { return static_cast<ULONG>(std::clamp(v / 256.0, 0.0, 255.0)); };
    return c(r) << 16 | c(g) << 8 | c(b);
  };
  RECTL bounds = SurfaceBounds(*psoDest);
  if (prclExtents) bounds = Intersect(bounds, *prclExtents);
  std::vector<RECTL> visible = VisibleRects(pco, bounds);
  if (ulMode == GRADIENT_FILL_RECT_H || ulMode == GRADIENT_FILL_RECT_V) {
    auto* rects = static_cast<GRADIENT_RECT*>(pMesh);
    for (ULONG i = 0; i < nMesh; ++i) {
      if (rects[i].UpperLeft >= nVertex || rects[i].LowerRight >= nVertex) return FALSE;
      const TRIVERTEX& a = pVertex[rects[i].UpperLeft];
      const TRIVERTEX& b = pVertex[rects[i].LowerRight];
      RECTL area = Ordered(RECTL{a.x, a.y, b.x, b.y});
      bool horizontal = ulMode == GRADIENT_FILL_RECT_H;
      double span = horizontal ? b.x - a.x : b.y - a.y;
      for (const RECTL& v : visible) {
        RECTL r = Intersect(v, area);
        for (LONG y = r.top; y < r.bottom; ++y)
          for (LONG x = r.left; x < r.right; ++x) {
            double t = span == 0 ? 0 : ((horizontal ? x - a.x : y - a.y) + 0.5) / span;
            t = std::clamp(t, 0.0, 1.0);
            ULONG rgb = color(a.Red + t * (b.Red - a.Red), a.Green + t * (b.Green - a.Green), a.Blue + t * (b.Blue - a.Blue));
            SetPixel(*psoDest, x, y, PixelOfColor(*psoDest, rgb));
          }
      }
    }
    return TRUE;
  }
  if (ulMode != GRADIENT_FILL_TRIANGLE) return FALSE;
  auto* triangles = static_cast<GRADIENT_TRIANGLE*>(pMesh);
  for (ULONG i = 0; i < nMesh; ++i) {
    const GRADIENT_TRIANGLE& t = triangles[i];
    if (t.Vertex1 >= nVertex || t.Vertex2 >= nVertex || t.Vertex3 >= nVertex) return FALSE;
    const TRIVERTEX &p = pVertex[t.Vertex1], &q = pVertex[t.Vertex2], &s = pVertex[t.Vertex3];
    double det = static_cast<double>(q.x - p.x) * (s.y - p.y) - static_cast<double>(s.x - p.x) * (q.y - p.y);
    if (det == 0) continue;
    RECTL box{std::min({p.x, q.x, s.x}), std::min({p.y, q.y, s.y}), std::max({p.x, q.x, s.x}) + 1, std::max({p.y, q.y, s.y}) + 1};
    for (const RECTL& v : visible) {
      RECTL r = Intersect(v, box);
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
          double cx = x + 0.5 - p.x, cy = y + 0.5 - p.y;
          double wq = (cx * (s.y - p.y) - cy * (s.x - p.x)) / det;
          double ws = ((q.x - p.x) * cy - (q.y - p.y) * cx) / det;
          double wp = 1 - wq - ws;
          if (wp < 0 || wq < 0 || ws < 0) continue;
          ULONG rgb = color(wp * p.Red + wq * q.Red + ws * s.Red, wp * p.Green + wq * q.Green + ws * s.Green, wp * p.Blue + wq * q.Blue + ws * s.Blue);
          SetPixel(*psoDest, x, y, PixelOfColor(*psoDest, rgb));
        }
    }
  }
  return TRUE;
}

BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (!Drawable(pso)) return FALSE;
  BrushInk ink(pbo, pptlBrushOrg);
  if (!ink.valid()) return FALSE;
  SpanPainter paint(*pso, pco, ink, mix);
  RECTL area = pco ? Intersect(pco->rclBounds, SurfaceBounds(*pso)) : SurfaceBounds(*pso);
  if (pco && pco->iDComplexity == DC_TRIVIAL) area = SurfaceBounds(*pso);
  for (LONG y = area.top; y < area.bottom; ++y) paint(y, area.left, area.right);
  return TRUE;
}
