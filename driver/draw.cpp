// Drawing hooks: the engine draws into the page bitmap the driver owns. Each
// hook hands its call to the engine with the driver's surface replaced by
// that bitmap; a few change the call first.
#include "driver/brush_hooks.h"
#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"

namespace {

// The page bitmap behind the driver's surface, or null when the hook must fail.
SURFOBJ* PageBitmap(SURFOBJ* pso) {
  korla::render::DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  return pdev ? pdev->LockedBitmap : nullptr;
}

// Simulated bold and the double-byte flag are the engine's to ignore: the glyphs come as they are.
constexpr FLONG kIgnoredFontFlags = FO_SIM_BOLD | FO_DBCS_FONT;

}  // namespace

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso);
  return bitmap && EngLineTo(bitmap, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso);
  CLIPOBJ* widened = nullptr;
  if (!bitmap || !korla::render::WidenStrokeClip(ppo, pco, &widened)) return FALSE;
  const BOOL drawn = EngStrokePath(bitmap, ppo, widened ? widened : pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  if (widened) EngDeleteClip(widened);
  return drawn;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  SURFOBJ* bitmap = PageBitmap(pso);
  return bitmap &&
         EngStrokeAndFillPath(bitmap, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
  SURFOBJ* bitmap = PageBitmap(pso);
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

// A copy onto another surface (the driver's surface as the source) is the
// engine's own; a copy onto the driver's surface lands in its page bitmap.
BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  if (psoDest && !psoDest->dhpdev) return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  SURFOBJ* bitmap = PageBitmap(psoDest);
  return bitmap && EngCopyBits(bitmap, psoSrc, pco, pxlo, prclDest, pptlSrc);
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

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  SURFOBJ* bitmap = PageBitmap(pso);
  if (!bitmap) return FALSE;
  if (pfo) pfo->flFontType &= ~kIgnoredFontFlags;
  return EngTextOut(bitmap, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}
