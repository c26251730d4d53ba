// Drawing that a device does itself: a DC whose device has a driver hands
// its drawing calls, in device coordinates, to the device instead of
// rasterising them into its surface.
#pragma once

#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/paint.h"

namespace korla::gdi {

// How a path is stroked: a cosmetic line (one pixel, with on and off runs;
// none: solid) or a geometric one of a width with the pen's joins and caps.
struct LineStyle {
  bool geometric = false;
  double width = 1;
  DWORD penStyle = PS_SOLID;
  std::vector<DWORD> runs;
};

// A glyph image at its pen position in device pixels.
struct PlacedGlyph {
  GlyphImage image;
  POINT pen;
};

class DeviceDrawing {
 public:
  virtual ~DeviceDrawing() = default;
  // A path filled with an ink (of `brush`, when a brush of the DC's) under a binary raster operation.
  virtual void FillPath(DeviceContext& dc, const Path& shape, bool winding, const Ink& ink, const Brush* brush, int rop2) = 0;
  virtual void StrokePath(DeviceContext& dc, const Path& shape, const LineStyle& line, const Ink& ink, int rop2) = 0;
  // Rectangles filled with a brush under a ternary raster operation that reads no source.
  virtual void FillRects(DeviceContext& dc, const std::vector<RECT>& rects, const Ink& ink, const Brush* brush, BYTE rop3) = 0;
  // A transfer from a source; false when the device cannot take it.
  virtual bool Transfer(DeviceContext& dc, BlitRect target, const BlitSource& source, BlitRect sourceRect, DWORD rop3) = 0;
  // Glyphs in an ink, over an opaque rectangle in another ink when given.
  virtual void Text(DeviceContext& dc, const std::vector<PlacedGlyph>& glyphs, const Ink& ink, const RECT* opaque, const Ink& opaqueInk) = 0;
};

}  // namespace korla::gdi
