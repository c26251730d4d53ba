// The driver-interface objects: clips, translations, brushes, paths, fonts
// and strings, and the functions a driver enumerates them with.
#include "platform/gdi/engine/objects.h"

#include <algorithm>
#include <limits>
#include <cstddef>
#include <cstring>

namespace korla::gdi::engine {

Clip::Clip() : CLIPOBJ{} { iDComplexity = DC_TRIVIAL; }

Clip Clip::Of(const std::vector<RECTL>& list) {
  Clip clip;
  clip.rects = list;
  clip.iDComplexity = list.size() == 1 ? DC_RECT : DC_COMPLEX;
  clip.iFComplexity = list.size() == 1 ? FC_RECT : FC_COMPLEX;
  clip.iMode = TC_RECTANGLES;
  if (list.empty()) return clip;
  clip.rclBounds = list.front();
  for (const RECTL& r : list) {
    clip.rclBounds.left = std::min(clip.rclBounds.left, r.left);
    clip.rclBounds.top = std::min(clip.rclBounds.top, r.top);
    clip.rclBounds.right = std::max(clip.rclBounds.right, r.right);
    clip.rclBounds.bottom = std::max(clip.rclBounds.bottom, r.bottom);
  }
  return clip;
}

Xlate::Xlate() : XLATEOBJ{} { flXlate = XO_TRIVIAL; }

namespace {

LONG ColorDistance(ULONG a, ULONG b) {
  LONG dr = static_cast<LONG>((a >> 16) & 0xFF) - static_cast<LONG>((b >> 16) & 0xFF);
  LONG dg = static_cast<LONG>((a >> 8) & 0xFF) - static_cast<LONG>((b >> 8) & 0xFF);
  LONG db = static_cast<LONG>(a & 0xFF) - static_cast<LONG>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

Xlate Xlate::Between(std::vector<ULONG> source, std::vector<ULONG> target) {
  Xlate x;
  x.sourcePalette = std::move(source);
  x.targetPalette = std::move(target);
  for (ULONG color : x.sourcePalette) {
    ULONG best = 0;
    LONG bestDistance = std::numeric_limits<LONG>::max();
    for (std::size_t i = 0; i < x.targetPalette.size(); ++i) {
      LONG d = ColorDistance(color, x.targetPalette[i]);
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<ULONG>(i);
      }
    }
    x.table.push_back(best);
  }
  x.flXlate = XO_TABLE;
  x.iSrcType = PAL_INDEXED;
  x.iDstType = PAL_INDEXED;
  x.cEntries = static_cast<ULONG>(x.table.size());
  x.pulXlate = x.table.data();
  return x;
}

Brush::Brush(ULONG solidColor) : BRUSHOBJ{} { iSolidColor = solidColor; }

Brush Brush::Pattern(LONG width, LONG height, std::vector<ULONG> tile) {
  Brush b(0xFFFFFFFF);
  b.tileWidth = width;
  b.tileHeight = height;
  b.tile = std::move(tile);
  if (b.tile.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) b.tileWidth = b.tileHeight = 0;
  return b;
}

Path::Path() : PATHOBJ{} {}

Path::Record& Path::Continue(FLONG kind) {
  if (records.empty()) records.push_back({PD_BEGINSUBPATH | kind, {last_}});
  Record& back = records.back();
  if ((back.flags & PD_BEZIERS) != kind || (back.flags & PD_CLOSEFIGURE)) {
    bool newFigure = (back.flags & PD_CLOSEFIGURE) != 0;
    records.push_back({kind | (newFigure ? PD_BEGINSUBPATH : 0), {}});
    if (newFigure) records.back().points.push_back(last_);
  }
  return records.back();
}

void Path::MoveTo(POINTFIX p) {
  records.push_back({PD_BEGINSUBPATH, {p}});
  last_ = p;
}

void Path::LineTo(POINTFIX p) {
  Continue(0).points.push_back(p);
  last_ = p;
  ++cCurves;
}

void Path::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  Record& r = Continue(PD_BEZIERS);
  r.points.insert(r.points.end(), {c1, c2, end});
  last_ = end;
  ++cCurves;
  fl |= PO_BEZIERS;
}

void Path::CloseFigure() {
  if (records.empty()) return;
  records.back().flags |= PD_CLOSEFIGURE;
  // The next figure starts where this one began.
  for (std::size_t i = records.size(); i-- > 0;)
    if (records[i].flags & PD_BEGINSUBPATH) {
      last_ = records[i].points.front();
      break;
    }
}

Font::Font() : FONTOBJ{} { flFontType = FO_TYPE_TRUETYPE; }

void Font::AddGlyph(HGLYPH glyph, POINTL origin, SIZEL size, const std::vector<BYTE>& rows) {
  std::size_t bytes = offsetof(GLYPHBITS, aj) + std::max<std::size_t>(rows.size(), 1);
  auto& block = glyphBits[glyph];
  block.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
  auto* bits = reinterpret_cast<GLYPHBITS*>(block.data());
  bits->ptlOrigin = origin;
  bits->sizlBitmap = size;
  std::memcpy(bits->aj, rows.data(), rows.size());
  glyphs[glyph].pgb = bits;
}

String::String() : STROBJ{} {}

String String::Of(Font& font, const std::vector<std::pair<HGLYPH, POINTL>>& list) {
  String s;
  bool first = true;
  for (const auto& [glyph, at] : list) {
    auto found = font.glyphs.find(glyph);
    if (found == font.glyphs.end()) continue;
    s.positions.push_back(GLYPHPOS{glyph, &found->second, at});
    const GLYPHBITS* gb = found->second.pgb;
    RECTL box{at.x + gb->ptlOrigin.x, at.y + gb->ptlOrigin.y, at.x + gb->ptlOrigin.x + gb->sizlBitmap.cx,
              at.y + gb->ptlOrigin.y + gb->sizlBitmap.cy};
    if (first) s.rclBkGround = box;
    s.rclBkGround.left = std::min(s.rclBkGround.left, box.left);
    s.rclBkGround.top = std::min(s.rclBkGround.top, box.top);
    s.rclBkGround.right = std::max(s.rclBkGround.right, box.right);
    s.rclBkGround.bottom = std::max(s.rclBkGround.bottom, box.bottom);
    first = false;
  }
  s.cGlyphs = static_cast<ULONG>(s.positions.size());
  s.pgp = s.positions.data();
  return s;
}

}  // namespace korla::gdi::engine

using namespace korla::gdi::engine;

namespace {

// The rectangles a clip enumerates, in the order its enumeration asked for:
// its list, or its bounds when it has one rectangle or none.
std::vector<RECTL> EnumeratedRects(const Clip& clip) {
  if (clip.iDComplexity != DC_COMPLEX) return {clip.rclBounds};
  std::vector<RECTL> rects = clip.rects;
  if (clip.direction == CD_ANY) return rects;
  bool leftwards = clip.direction & CD_LEFTWARDS, upwards = clip.direction & CD_UPWARDS;
  std::stable_sort(rects.begin(), rects.end(), [&](const RECTL& a, const RECTL& b) {
    if (a.top != b.top) return upwards ? a.top > b.top : a.top < b.top;
    return leftwards ? a.left > b.left : a.left < b.left;
  });
  return rects;
}

}  // namespace

// Every CLIPOBJ a driver sees comes from the engine (GDI's or EngCreateClip's).
ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  if (!pco || static_cast<Clip*>(pco)->tag != kClipTag) return 0;
  auto* clip = static_cast<Clip*>(pco);
  clip->cursor = 0;
  clip->direction = iDirection <= CD_ANY ? iDirection : CD_ANY;
  return static_cast<ULONG>(EnumeratedRects(*clip).size());
}

BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  if (!pco || !pul || cj < sizeof(ENUMRECTS) || static_cast<Clip*>(pco)->tag != kClipTag) return FALSE;
  auto* clip = static_cast<Clip*>(pco);
  auto* out = reinterpret_cast<ENUMRECTS*>(pul);
  std::vector<RECTL> rects = EnumeratedRects(*clip);
  std::size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  std::size_t n = std::min(room, rects.size() - std::min(clip->cursor, rects.size()));
  for (std::size_t i = 0; i < n; ++i) out->arcl[i] = rects[clip->cursor + i];
  clip->cursor += n;
  out->c = static_cast<ULONG>(n);
  return clip->cursor < rects.size() ? TRUE : FALSE;
}

CLIPOBJ* APIENTRY EngCreateClip() {
  auto* clip = new Clip;
  clip->iDComplexity = DC_RECT;
  clip->iFComplexity = FC_RECT;
  clip->iMode = TC_RECTANGLES;
  return clip;
}

VOID APIENTRY EngDeleteClip(CLIPOBJ* pco) {
  if (pco && static_cast<Clip*>(pco)->tag == kClipTag) delete static_cast<Clip*>(pco);
}

PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  if (!pbo || static_cast<Brush*>(pbo)->tag != kBrushTag) return nullptr;
  auto* brush = static_cast<Brush*>(pbo);
  brush->rbrush.assign((std::max<ULONG>(cj, 1) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
  brush->pvRbrush = brush->rbrush.data();
  return brush->pvRbrush;
}

PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (!pbo) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  auto* brush = static_cast<Brush*>(pbo);
  if (pbo->iSolidColor != 0xFFFFFFFF || brush->tag != kBrushTag || !brush->target) return nullptr;
  Device* device = DeviceOf(brush->target->hdev);
  auto realize = device ? device->Function<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush) : nullptr;
  if (!realize) return nullptr;
  if (!realize(pbo, brush->target, brush->pattern, nullptr, brush->xlate, brush->hatch)) {
    pbo->pvRbrush = nullptr;
    brush->rbrush.clear();
    return nullptr;
  }
  return pbo->pvRbrush;
}

ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo ? pbo->iSolidColor : 0xFFFFFFFF; }

ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  if (!pxlo || !(pxlo->flXlate & XO_TABLE) || !pxlo->pulXlate) return iColor;
  return iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
}

ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  if (!pxlo || static_cast<Xlate*>(pxlo)->tag != kXlateTag) return 0;
  auto* x = static_cast<Xlate*>(pxlo);
  const std::vector<ULONG>* palette = iPal == XO_SRCPALETTE ? &x->sourcePalette : iPal == XO_DESTPALETTE ? &x->targetPalette : nullptr;
  if (!palette) return 0;
  if (!pPal) return static_cast<ULONG>(palette->size());
  ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(palette->size()));
  std::copy_n(palette->begin(), n, pPal);
  return n;
}

VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  if (!prectfx) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  if (!ppo || static_cast<Path*>(ppo)->tag != kPathTag) return;
  bool first = true;
  for (const auto& record : static_cast<Path*>(ppo)->records)
    for (const POINTFIX& p : record.points) {
      if (first) *prectfx = RECTFX{p.x, p.y, p.x, p.y};
      prectfx->xLeft = std::min(prectfx->xLeft, p.x);
      prectfx->yTop = std::min(prectfx->yTop, p.y);
      prectfx->xRight = std::max(prectfx->xRight, p.x);
      prectfx->yBottom = std::max(prectfx->yBottom, p.y);
      first = false;
    }
}

VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (ppo && static_cast<Path*>(ppo)->tag == kPathTag) static_cast<Path*>(ppo)->cursor = 0;
}

BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (!ppd) return FALSE;
  *ppd = PATHDATA{0, 0, nullptr};
  if (!ppo || static_cast<Path*>(ppo)->tag != kPathTag) return FALSE;
  auto* path = static_cast<Path*>(ppo);
  if (path->cursor >= path->records.size()) return FALSE;
  auto& record = path->records[path->cursor++];
  bool last = path->cursor == path->records.size();
  ppd->flags = record.flags;
  if (last || (path->records[path->cursor].flags & PD_BEGINSUBPATH)) ppd->flags |= PD_ENDSUBPATH;
  ppd->count = static_cast<ULONG>(record.points.size());
  ppd->pptfx = record.points.data();
  return last ? FALSE : TRUE;
}

VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {}

BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (!pc || !ppgpos) return FALSE;
  *pc = pstro && pstro->pgp ? pstro->cGlyphs : 0;
  *ppgpos = pstro ? pstro->pgp : nullptr;
  return FALSE;
}

ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  if (!pfo || !phg || !ppvGlyph || cGlyph == 0 || iMode != FO_GLYPHBITS || static_cast<Font*>(pfo)->tag != kFontTag) return 0;
  auto* font = static_cast<Font*>(pfo);
  auto found = font->glyphs.find(phg[0]);
  if (found == font->glyphs.end()) return 0;
  *ppvGlyph = &found->second;
  return 1;
}

ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  if (!pfo || static_cast<Font*>(pfo)->tag != kFontTag) return 0;
  auto* font = static_cast<Font*>(pfo);
  if (phg)
    for (const auto& entry : font->glyphs) *phg++ = entry.first;
  return static_cast<ULONG>(font->glyphs.size());
}
