// Poppler lays a glyph on a grey page one pixel at a time, each through a
// call of its general drawing pipe. For the case that makes up a page of
// text (a 1-bit glyph wholly inside the clip, opaque, in one grey, no blend,
// soft mask, group or transfer function) the renderer writes the glyph's rows
// itself, as poppler's pipe would: the grey where the glyph has a dot, and
// full coverage.
#pragma once

class Splash;
class SplashFont;

namespace korla::print {

// Draws glyph `code` of `font` with its origin at (x, y) in user space on
// `splash`'s page, as poppler's fillChar does, when the drawing state is such
// a case; false, with nothing drawn, when it is not (poppler draws it then).
// `identityTransfer`: no transfer function was set on the page.
bool BlitGlyph(Splash& splash, SplashFont& font, double x, double y, int code, bool identityTransfer);

}  // namespace korla::print
