// Pixels of engine bitmaps: reading and writing colour indices of a SURFOBJ,
// the clip as rectangles, and spans laid with a brush under a mix.
#pragma once

#include <vector>

#include "platform/gdi/engine/winddi.h"

namespace korla::gdi::engine {

struct Brush;

// Bits a pixel of a bitmap format; 0 for formats the engine does not draw.
int BitsOf(ULONG format);
// Whether the engine can draw into the surface: a bitmap with bits in a known format.
bool Drawable(const SURFOBJ* so);

ULONG GetPixel(const SURFOBJ& so, LONG x, LONG y);
void SetPixel(SURFOBJ& so, LONG x, LONG y, ULONG value);
// Mask of a pixel's value bits (1 for 1 bpp, 0xFFFFFF for 24 bpp).
ULONG PixelMask(const SURFOBJ& so);

// The visible rectangles within bounds (which should lie inside the surface).
std::vector<RECTL> VisibleRects(const CLIPOBJ* clip, const RECTL& bounds);
// A rectangle cut to the surface.
RECTL SurfaceBounds(const SURFOBJ& so);
RECTL Intersect(const RECTL& a, const RECTL& b);
inline bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// The colour index a brush lays at a device pixel (the brush origin anchors patterns).
class BrushInk {
 public:
  BrushInk(BRUSHOBJ* brush, const POINTL* origin);
  bool valid() const { return valid_; }
  ULONG At(LONG x, LONG y) const;
  // Whether the brush has an implicit mask, and its bit at a device pixel.
  bool Masked() const;
  bool MaskAt(LONG x, LONG y) const;

 private:
  bool valid_ = false;
  ULONG solid_ = 0;
  const Brush* pattern_ = nullptr;
  POINTL origin_{0, 0};
};

// Lays [x0, x1) of row y, clipped, with the brush under the foreground
// binary mix, or the background one (the mix's second byte) where the
// brush's implicit mask is 0.
class SpanPainter {
 public:
  SpanPainter(SURFOBJ& so, const CLIPOBJ* clip, const BrushInk& ink, MIX mix);
  void operator()(LONG y, LONG x0, LONG x1);
  void Pixel(LONG x, LONG y) { (*this)(y, x, x + 1); }

 private:
  SURFOBJ& so_;
  std::vector<RECTL> visible_;
  const BrushInk& ink_;
  BYTE rop3_;
  BYTE backRop3_;
  ULONG mask_;
};

}  // namespace korla::gdi::engine
