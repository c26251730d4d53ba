// Drawing hooks: the engine draws into the page bitmap the driver owns. Each
// hook hands its call to the engine with the driver's surface replaced by
// that bitmap; a few change the call first. Before it, the rows the drawing
// can reach are made ready for it (see PageBuffer): the drawing's own bounds
// where the call gives them, within its clip's bounds.
#include <algorithm>
#include <optional>

#include "driver/brush_hooks.h"
#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"

namespace {

using korla::render::DriverPDev;

RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A drawing whose every pixel inside its area is written whatever was there,
// when its clip is no more than a rectangle.
enum class Writes { Some, Every };

// The page bitmap behind the driver's surface, ready for a drawing that
// writes inside `area` (anywhere on the page without one) and its clip's
// bounds; null when the hook must fail.
SURFOBJ* PageBitmap(SURFOBJ* pso, CLIPOBJ* pco, std::optional<RECTL> area, Writes writes = Writes::Some) {
  DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev || !pdev->LockedBitmap) return nullptr;
  const SIZEL size = pdev->LockedBitmap->sizlBitmap;
  RECTL reach{0, 0, size.cx, size.cy};
  if (area) reach = Intersect(reach, Ordered(*area));
  const bool clipped = pco && pco->iDComplexity != DC_TRIVIAL;
  if (clipped) reach = Intersect(reach, pco->rclBounds);
  const bool every = writes == Writes::Every && !(clipped && pco->iDComplexity == DC_COMPLEX);
  pdev->Page.BeforeDrawing(reach, every);
  return pdev->LockedBitmap;
}

// A drawing that reads the driver's surface as its source reads the whole page.
void BeforeReading(SURFOBJ* psoSrc) {
  if (!psoSrc || !psoSrc->dhpdev) return;
  if (DriverPDev* pdev = korla::render::PDevFromSurface(psoSrc)) pdev->Page.Whole();
}

// Whether a raster operation writes each pixel of its target from the source or brush alone.
Writes WritesOf(ROP4 rop4, SURFOBJ* psoSrc, SURFOBJ* psoMask) {
  if (psoMask) return Writes::Some;
  const bool copy = rop4 == 0xCCCC && psoSrc;
  return copy || rop4 == 0xF0F0 || rop4 == 0x0000 || rop4 == 0xFFFF ? Writes::Every : Writes::Some;
}

// What a line of text writes: its glyphs' box, the opaque rectangle and the
// extra rectangles (underline and strike-out), ended by an all-zero one.
RECTL TextArea(STROBJ* pstro, RECTL* prclExtra, RECTL* prclOpaque) {
  RECTL area = pstro ? pstro->rclBkGround : RECTL{0, 0, 0, 0};
  auto add = [&area](const RECTL& r) {
    const RECTL o = Ordered(r);
    if (o.left >= o.right || o.top >= o.bottom) return;
    if (area.left >= area.right || area.top >= area.bottom) {
      area = o;
      return;
    }
    area = {std::min(area.left, o.left), std::min(area.top, o.top), std::max(area.right, o.right), std::max(area.bottom, o.bottom)};
  };
  if (prclOpaque) add(*prclOpaque);
  for (RECTL* r = prclExtra; r && !(r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0); ++r) add(*r);
  return area;
}

// Simulated bold and the double-byte flag are the engine's to ignore: the glyphs come as they are.
constexpr FLONG kIgnoredFontFlags = FO_SIM_BOLD | FO_DBCS_FONT;

}  // namespace

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds, MIX mix) {
  // The bounds may leave out the line's last row and column.
  const std::optional<RECTL> area =
      prclBounds ? std::optional<RECTL>(RECTL{prclBounds->left, prclBounds->top, prclBounds->right + 1, prclBounds->bottom + 1})
                 : std::nullopt;
  SURFOBJ* bitmap = PageBitmap(pso, pco, area);
  return bitmap && EngLineTo(bitmap, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
  CLIPOBJ* widened = nullptr;
  if (!korla::render::WidenStrokeClip(ppo, pco, &widened)) return FALSE;
  CLIPOBJ* clip = widened ? widened : pco;
  SURFOBJ* bitmap = PageBitmap(pso, clip, std::nullopt);
  const BOOL drawn = bitmap && EngStrokePath(bitmap, ppo, clip, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  if (widened) EngDeleteClip(widened);
  return drawn;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  SURFOBJ* bitmap = PageBitmap(pso, pco, std::nullopt);
  return bitmap &&
         EngStrokeAndFillPath(bitmap, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
  SURFOBJ* bitmap = PageBitmap(pso, pco, std::nullopt);
  return bitmap && EngFillPath(bitmap, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                     ULONG iHatch) {
  if (!korla::render::PDevFromSurface(psoTarget)) return FALSE;
  return korla::render::RealizeEngineBrush(pbo, psoPattern, psoMask, pxlo, iHatch);
}

// GDI halftones solid colours itself.
ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  BeforeReading(psoSrc);
  SURFOBJ* bitmap = PageBitmap(psoTrg, pco, prclTrg ? std::optional<RECTL>(*prclTrg) : std::nullopt, WritesOf(rop4, psoSrc, psoMask));
  if (!bitmap) return FALSE;
  if (korla::render::TryPatternFill(bitmap, psoMask, pco, pbo, prclTrg, rop4)) return TRUE;
  return EngBitBlt(bitmap, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
  BeforeReading(psoSrc);
  SURFOBJ* bitmap = PageBitmap(psoDest, pco, prclDest ? std::optional<RECTL>(*prclDest) : std::nullopt,
                               psoMask ? Writes::Some : Writes::Every);
  return bitmap && EngStretchBlt(bitmap, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

// A copy onto another surface (the driver's surface as the source) is the
// engine's own; a copy onto the driver's surface lands in its page bitmap.
BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  BeforeReading(psoSrc);
  if (psoDest && !psoDest->dhpdev) return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  SURFOBJ* bitmap = PageBitmap(psoDest, pco, prclDest ? std::optional<RECTL>(*prclDest) : std::nullopt, Writes::Every);
  return bitmap && EngCopyBits(bitmap, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
               POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl, ULONG iMode) {
  BeforeReading(psoSrc);
  SURFOBJ* bitmap = PageBitmap(psoTrg, pco, std::nullopt);
  return bitmap && EngPlgBlt(bitmap, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg, pptfx, prcl, pptl, iMode);
}

BOOL DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                   BLENDOBJ* pBlendObj) {
  BeforeReading(psoSrc);
  SURFOBJ* bitmap = PageBitmap(psoDest, pco, prclDest ? std::optional<RECTL>(*prclDest) : std::nullopt);
  return bitmap && EngAlphaBlend(bitmap, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj);
}

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh,
                     ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
  SURFOBJ* bitmap = PageBitmap(psoDest, pco, prclExtents ? std::optional<RECTL>(*prclExtents) : std::nullopt);
  return bitmap && EngGradientFill(bitmap, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
}

BOOL DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst, RECTL* prclSrc,
                       ULONG iTransColor, ULONG ulReserved) {
  BeforeReading(psoSrc);
  SURFOBJ* bitmap = PageBitmap(psoDst, pco, prclDst ? std::optional<RECTL>(*prclDst) : std::nullopt);
  return bitmap && EngTransparentBlt(bitmap, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso, pco, std::nullopt);
  return bitmap && EngPaint(bitmap, pco, pbo, pptlBrushOrg, mix);
}

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso, pco, TextArea(pstro, prclExtra, prclOpaque));
  if (!bitmap) return FALSE;
  if (pfo) pfo->flFontType &= ~kIgnoredFontFlags;
  return EngTextOut(bitmap, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}
