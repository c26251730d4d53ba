// Rasterisation: FreeType's outline rasteriser fills paths and its stroker
// widens them; cosmetic lines follow the Windows line rules.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/gdi/path.h"

namespace korla::gdi {

// Receives the pixels [x0, x1) of row y.
using SpanSink = std::function<void(LONG y, LONG x0, LONG x1)>;

// The process's FreeType library; FreeType calls that share it hold the lock.
struct FreeType {
  FT_Library library = nullptr;
  std::recursive_mutex mutex;
};
FreeType& TheFreeType();

// Pixels whose centres lie inside the path (figures closed), by the
// alternate (even-odd) or winding rule, within bounds. False when the
// outline is too large for the rasteriser.
bool FillSpans(const Path& path, bool winding, const RECT& bounds, const SpanSink& sink);

// Pixels covered by the path stroked with a geometric pen of a width in
// device pixels, with the pen's end caps and joins; lines run through pixel centres.
bool StrokeSpans(const Path& path, double width, DWORD penStyle, const RECT& bounds, const SpanSink& sink);

// On and off runs in pixels of the styled cosmetic pens; empty for solid.
std::vector<DWORD> CosmeticStyle(DWORD penStyle);

// Walks a cosmetic line pixel by pixel along its major axis (Bresenham's
// line, halves rounded away from the figure's centre so that symmetric
// figures stay symmetric), the last pixel excluded, calling plot(x, y, on)
// where the style (advanced by each pixel through *stylePosition) says
// whether the pixel is a dash or a gap.
void CosmeticLine(POINT from, POINT to, PointD centre, const std::vector<DWORD>& style, DWORD* stylePosition,
                  const std::function<void(LONG x, LONG y, bool on)>& plot);

}  // namespace korla::gdi
