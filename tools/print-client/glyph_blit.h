// Poppler lays a glyph on a grey page one pixel at a time, each through a
// call of its general drawing pipe. For the case that makes up a page of
// text (a 1-bit glyph in a rectangular clip, opaque, in one grey, no blend,
// soft mask, group or transfer function) the renderer writes the glyph's rows
// itself, as poppler's pipe would: the grey where the glyph has a dot inside
// the clip, and full coverage.
#pragma once

class Splash;
struct SplashGlyphBitmap;

namespace korla::print {

// Where a glyph whose origin is at (x, y) in user space lies on `splash`'s
// page, as poppler's fillChar finds it: the pixel, and the fraction of a
// pixel (in poppler's fractions) across and down.
struct GlyphPlace {
  int x, y, xFrac, yFrac;
};
GlyphPlace PlaceGlyph(Splash& splash, double x, double y);

// Draws `glyph` (made for `place`) with its origin at (x, y) in user space on
// `splash`'s page, as poppler's fillChar lays it: by the renderer itself in
// such a case, else through poppler's pipe. `identityTransfer`: no transfer
// function was set on the page.
void DrawGlyph(Splash& splash, const SplashGlyphBitmap& glyph, double x, double y, GlyphPlace place, bool identityTransfer);

}  // namespace korla::print
