// Lines, paths and text of the engine, drawn with GDI's rasteriser.
#include <algorithm>

#include "platform/gdi/engine/objects.h"
#include "platform/gdi/engine/pixels.h"
#include "platform/gdi/raster.h"

using namespace korla::gdi::engine;
using korla::gdi::PointD;

namespace {

PointD Pixels(POINTFIX p) { return PointD{p.x / 16.0, p.y / 16.0}; }

// A path object as a device path in pixels.
korla::gdi::Path ToPath(PATHOBJ* ppo) {
  korla::gdi::Path path;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA data;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(ppo, &data);
    ULONG i = 0;
    if ((data.flags & PD_BEGINSUBPATH) && data.count > 0) path.MoveTo(Pixels(data.pptfx[i++]));
    if (data.flags & PD_BEZIERS)
      for (; i + 2 < data.count; i += 3)
        path.BezierTo(Pixels(data.pptfx[i]), Pixels(data.pptfx[i + 1]), Pixels(data.pptfx[i + 2]));
    for (; i < data.count; ++i) path.LineTo(Pixels(data.pptfx[i]));
    if (data.flags & PD_CLOSEFIGURE) path.CloseFigure();
  } while (more);
  return path;
}

DWORD PenStyleOf(const LINEATTRS& la) {
  DWORD style = 0;
  style |= la.iEndCap == ENDCAP_SQUARE ? PS_ENDCAP_SQUARE : la.iEndCap == ENDCAP_BUTT ? PS_ENDCAP_FLAT : PS_ENDCAP_ROUND;
  style |= la.iJoin == JOIN_BEVEL ? PS_JOIN_BEVEL : la.iJoin == JOIN_MITER ? PS_JOIN_MITER : PS_JOIN_ROUND;
  return style;
}

// On and off runs of a cosmetic line, in pixels; empty for a solid line.
std::vector<DWORD> CosmeticRuns(const LINEATTRS* la) {
  if (!la) return {};
  if (la->fl & LA_ALTERNATE) return {1, 1};
  std::vector<DWORD> runs;
  if ((la->fl & LA_STYLED) && la->pstyle)
    for (ULONG i = 0; i < la->cstyle; ++i) runs.push_back(static_cast<DWORD>(std::max<LONG>(la->pstyle[i].l, 1)));
  if (runs.size() % 2) runs.insert(runs.end(), runs.begin(), runs.end());
  return runs;
}

bool Stroke(SURFOBJ& so, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* brushOrg, const LINEATTRS* la, MIX mix) {
  BrushInk ink(pbo, brushOrg);
  if (!ink.valid()) return false;
  SpanPainter paint(so, pco, ink, mix);
  korla::gdi::Path path = ToPath(ppo);
  if (la && (la->fl & LA_GEOMETRIC)) {
    RECT bounds{0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy};
    return korla::gdi::StrokeSpans(path, std::max(1.0f, la->elWidth.e), PenStyleOf(*la), bounds,
                                   [&](LONG y, LONG x0, LONG x1) { paint(y, x0, x1); });
  }
  std::vector<DWORD> runs = CosmeticRuns(la);
  DWORD position = 0;
  for (const korla::gdi::FlatFigure& line : path.Flatten()) {
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i)
      korla::gdi::CosmeticLine(line.points[i], line.points[i + 1], line.centre, runs, &position, [&](LONG x, LONG y, bool on) {
        if (on) paint.Pixel(x, y);
      });
  }
  return true;
}

bool Fill(SURFOBJ& so, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* brushOrg, MIX mix, FLONG options) {
  BrushInk ink(pbo, brushOrg);
  if (!ink.valid()) return false;
  SpanPainter paint(so, pco, ink, mix);
  RECT bounds{0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy};
  return korla::gdi::FillSpans(ToPath(ppo), (options & FP_WINDINGMODE) != 0, bounds, [&](LONG y, LONG x0, LONG x1) { paint(y, x0, x1); });
}

void FillRect(SURFOBJ& so, CLIPOBJ* pco, const BrushInk& ink, MIX mix, const RECTL& rect) {
  SpanPainter paint(so, pco, ink, mix);
  RECTL r = Intersect(rect, SurfaceBounds(so));
  for (LONG y = r.top; y < r.bottom; ++y) paint(y, r.left, r.right);
}

}  // namespace

BOOL APIENTRY EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds, MIX mix) {
  if (!Drawable(pso)) return FALSE;
  BrushInk ink(pbo, nullptr);
  if (!ink.valid()) return FALSE;
  SpanPainter paint(*pso, pco, ink, mix);
  DWORD position = 0;
  korla::gdi::CosmeticLine(POINT{x1, y1}, POINT{x2, y2}, PointD{(x1 + x2) / 2.0, (y1 + y2) / 2.0}, {}, &position,
                           [&](LONG x, LONG y, bool) { paint.Pixel(x, y); });
  return TRUE;
}

BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, LINEATTRS* plineattrs,
                            MIX mix) {
  if (!Drawable(pso) || !ppo) return FALSE;
  return Stroke(*pso, ppo, pco, pbo, pptlBrushOrg, plineattrs, mix) ? TRUE : FALSE;
}

BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) {
  if (!Drawable(pso) || !ppo) return FALSE;
  return Fill(*pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions) ? TRUE : FALSE;
}

BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke, LINEATTRS* plineattrs,
                                   BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  if (!Drawable(pso) || !ppo) return FALSE;
  if (!Fill(*pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions)) return FALSE;
  return Stroke(*pso, ppo, pco, pboStroke, pptlBrushOrg, plineattrs, mixFill) ? TRUE : FALSE;
}

BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                         BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (!Drawable(pso) || !pstro) return FALSE;
  if (prclOpaque && pboOpaque) {
    BrushInk opaque(pboOpaque, pptlOrg);
    if (!opaque.valid()) return FALSE;
    FillRect(*pso, pco, opaque, R2_COPYPEN, *prclOpaque);
  }
  BrushInk ink(pboFore, pptlOrg);
  if (!ink.valid()) return FALSE;
  SpanPainter paint(*pso, pco, ink, mix & 0xFF);
  STROBJ_vEnumStart(pstro);
  ULONG count;
  GLYPHPOS* glyphs;
  BOOL more;
  do {
    more = STROBJ_bEnum(pstro, &count, &glyphs);
    for (ULONG i = 0; glyphs && i < count; ++i) {
      const GLYPHPOS& gp = glyphs[i];
      const GLYPHBITS* bits = gp.pgdf ? gp.pgdf->pgb : nullptr;
      if (!bits && pfo) {
        HGLYPH handle = gp.hg;
        PVOID def = nullptr;
        if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &handle, &def) == 1 && def) bits = static_cast<GLYPHDEF*>(def)->pgb;
      }
      if (!bits) continue;
      LONG rowBytes = (bits->sizlBitmap.cx + 7) / 8;
      LONG left = gp.ptl.x + bits->ptlOrigin.x, top = gp.ptl.y + bits->ptlOrigin.y;
      for (LONG y = 0; y < bits->sizlBitmap.cy; ++y) {
        const BYTE* row = bits->aj + static_cast<std::ptrdiff_t>(y) * rowBytes;
        // Runs of set bits become spans.
        for (LONG x = 0; x < bits->sizlBitmap.cx;) {
          if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) {
            ++x;
            continue;
          }
          LONG start = x;
          while (x < bits->sizlBitmap.cx && ((row[x >> 3] >> (7 - (x & 7))) & 1)) ++x;
          paint(top + y, left + start, left + x);
        }
      }
    }
  } while (more);
  // Underlines and strike-outs: rectangles up to an empty one.
  for (RECTL* r = prclExtra; r && !(r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0); ++r) FillRect(*pso, pco, ink, mix & 0xFF, *r);
  return TRUE;
}
