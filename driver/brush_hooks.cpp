#include "driver/brush_hooks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "driver/brushes.h"

namespace korla::render {

namespace {

constexpr ULONG kPatternBrush = 0xFFFFFFFF;
constexpr ROP4 kPatCopy = 0xF0F0;
constexpr ULONG kMaxPaletteEntries = 18;

BrushPattern PatternOf(const SURFOBJ& pattern) {
  return {pattern.sizlBitmap.cx, pattern.sizlBitmap.cy, pattern.iBitmapFormat, pattern.fjBitmap, pattern.lDelta,
          static_cast<const std::uint8_t*>(pattern.pvScan0)};
}

}  // namespace

BOOL RealizeEngineBrush(BRUSHOBJ* pbo, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo, ULONG iHatch) {
  if (!pbo || !psoPattern || psoMask || !psoPattern->pvScan0) return FALSE;
  const BrushPattern pattern = PatternOf(*psoPattern);
  const std::size_t bytes = RealizedBrushBytes(pattern);
  if (bytes == 0) return FALSE;
  void* memory = BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(bytes));
  if (!memory) return FALSE;
  std::array<std::uint32_t, kMaxPaletteEntries> palette{};
  ULONG entries = 0;
  if (pxlo && (pxlo->flXlate & XO_TABLE))
    entries = std::min(XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, kMaxPaletteEntries, palette.data()), kMaxPaletteEntries);
  RealizeBrush(memory, pattern, iHatch, std::span(palette.data(), entries));
  pbo->pvRbrush = memory;
  return TRUE;
}

bool TryPatternFill(SURFOBJ* bitmap, SURFOBJ* psoMask, CLIPOBJ* pco, BRUSHOBJ* pbo, const RECTL* prclTrg, ROP4 rop4) {
  if (psoMask || !pbo || pbo->iSolidColor != kPatternBrush || !pco || !prclTrg || !bitmap) return false;
  if ((rop4 & 0x0F) == (rop4 >> 4 & 0x0F) || rop4 != kPatCopy) return false;
  const void* realized = pbo->pvRbrush ? pbo->pvRbrush : BRUSHOBJ_pvGetRbrush(pbo);
  if (!realized || pco->iDComplexity != DC_TRIVIAL) return false;
  const RECTL& bounds = pco->rclBounds;
  if (bounds.left != prclTrg->left || bounds.top != prclTrg->top || bounds.right != prclTrg->right ||
      bounds.bottom != prclTrg->bottom)
    return false;
  if (bitmap->iBitmapFormat != BMF_8BPP || bitmap->lDelta != bitmap->sizlBitmap.cx) return false;
  const GreyRaster page{static_cast<std::uint8_t*>(bitmap->pvScan0), bitmap->sizlBitmap.cx, bitmap->sizlBitmap.cy};
  return FillWithPattern(*static_cast<const RealizedBrush*>(realized), page, prclTrg->left, prclTrg->top,
                         prclTrg->right, prclTrg->bottom);
}

bool WidenStrokeClip(PATHOBJ* ppo, CLIPOBJ* pco, CLIPOBJ** widened) {
  *widened = nullptr;
  if (!ppo || !pco || pco->iDComplexity != DC_RECT) return true;
  RECTFX fixed{};
  PATHOBJ_vGetBounds(ppo, &fixed);
  const RECTL path{std::max<LONG>(fixed.xLeft >> 4, 0), std::max<LONG>(fixed.yTop >> 4, 0), fixed.xRight >> 4,
                   fixed.yBottom >> 4};
  const RECTL& clip = pco->rclBounds;
  const bool rights = clip.right == path.right, bottoms = clip.bottom == path.bottom;
  if (clip.left != path.left || clip.top != path.top || !(rights || bottoms)) return true;
  *widened = EngCreateClip();
  if (!*widened) return false;
  (*widened)->iDComplexity = DC_RECT;
  (*widened)->rclBounds = {clip.left, clip.top, clip.right + (rights ? 1 : 0), clip.bottom + (bottoms ? 1 : 0)};
  return true;
}

}  // namespace korla::render
