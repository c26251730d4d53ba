#include "driver/draw_hooks.h"

#include "driver/brush_hooks.h"
#include "driver/driver_pdev.h"

namespace {

// The page bitmap the engine draws into for a hook's surface, or null.
SURFOBJ* PageBitmap(SURFOBJ* pso) {
  korla::render::DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  return pdev ? pdev->LockedBitmap : nullptr;
}

constexpr FLONG kDroppedFontFlags = FO_SIM_BOLD | FO_DBCS_FONT;

}  // namespace

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso);
  return bitmap && EngLineTo(bitmap, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

// A rectangular clip that ends exactly at the path's right or bottom edge
// would cut those edges away; the stroke gets a clip one pixel larger there.
BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso);
  CLIPOBJ* widened = nullptr;
  if (!bitmap || !korla::render::WidenStrokeClip(ppo, pco, &widened)) return FALSE;
  const BOOL stroked = EngStrokePath(bitmap, ppo, widened ? widened : pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  if (widened) EngDeleteClip(widened);
  return stroked;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  SURFOBJ* bitmap = PageBitmap(pso);
  return bitmap &&
         EngStrokeAndFillPath(bitmap, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) {
  SURFOBJ* bitmap = PageBitmap(pso);
  return bitmap && EngFillPath(bitmap, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  SURFOBJ* bitmap = PageBitmap(psoTrg);
  if (!bitmap) return FALSE;
  if (korla::render::TryPatternFill(bitmap, psoMask, pco, pbo, prclTrg, rop4)) return TRUE;
  return EngBitBlt(bitmap, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
  SURFOBJ* bitmap = PageBitmap(psoDest);
  return bitmap && EngStretchBlt(bitmap, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
               POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl, ULONG iMode) {
  SURFOBJ* bitmap = PageBitmap(psoTrg);
  return bitmap && EngPlgBlt(bitmap, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg, pptfx, prcl, pptl, iMode);
}

BOOL DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                   BLENDOBJ* pBlendObj) {
  SURFOBJ* bitmap = PageBitmap(psoDest);
  return bitmap && EngAlphaBlend(bitmap, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj);
}

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh,
                     ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
  SURFOBJ* bitmap = PageBitmap(psoDest);
  return bitmap && EngGradientFill(bitmap, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
}

BOOL DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst, RECTL* prclSrc,
                       ULONG iTransColor, ULONG ulReserved) {
  SURFOBJ* bitmap = PageBitmap(psoDst);
  return bitmap && EngTransparentBlt(bitmap, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso);
  return bitmap && EngPaint(bitmap, pco, pbo, pptlBrushOrg, mix);
}

// The engine draws the glyphs as they are: no simulated bold, no double-byte handling.
BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso);
  if (!bitmap) return FALSE;
  if (pfo) pfo->flFontType &= ~kDroppedFontFlags;
  return EngTextOut(bitmap, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                     ULONG iHatch) {
  return PageBitmap(psoTarget) && korla::render::RealizeEngineBrush(pbo, psoPattern, psoMask, pxlo, iHatch);
}

// GDI halftones solid colours itself.
ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }
