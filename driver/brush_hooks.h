// The engine-facing parts of the drawing hooks that change what the engine
// is asked to do: the realized brush, the pattern fast fill of a PATCOPY
// blit, and the clip widened so that a stroke keeps its right and bottom
// edges. The hooks call these with the device state's locked page bitmap.
#pragma once

#include "platform/gdi/engine/winddi.h"

namespace korla::render {

// DrvRealizeBrush's work: FALSE without a pattern, with a mask, for a pattern
// that is not 8 pixels wide or of an unknown format, or when the engine has
// no memory for the brush.
BOOL RealizeEngineBrush(BRUSHOBJ* pbo, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo, ULONG iHatch);

// DrvBitBlt's fast path: true when the rectangle was filled with the brush's
// 8 x 8 pattern; false when the blit must go to EngBitBlt.
bool TryPatternFill(SURFOBJ* bitmap, SURFOBJ* psoMask, CLIPOBJ* pco, BRUSHOBJ* pbo, const RECTL* prclTrg, ROP4 rop4);

// DrvStrokePath's clip: `*widened` becomes a new clip (to be freed with
// EngDeleteClip) one pixel wider and/or taller where a rectangular clip ends
// exactly at the path's right or bottom edge, else null (the given clip
// serves). False when the new clip cannot be made.
bool WidenStrokeClip(PATHOBJ* ppo, CLIPOBJ* pco, CLIPOBJ** widened);

}  // namespace korla::render
