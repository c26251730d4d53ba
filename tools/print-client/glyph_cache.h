// Poppler keeps the bitmaps of a font's glyphs in a cache sized by the
// glyphs' box: at a printer's resolution a text face's box is over a
// kilobyte, for which poppler keeps eight glyphs, fewer than a line of text
// uses, so that nearly every character is made again. The renderer gives
// each font it draws with a cache for a face's usual alphabet.
#pragma once

class SplashFont;

namespace korla::print {

// Gives `font` a glyph cache of 256 glyphs (as poppler keeps of its smallest
// glyphs) where their bitmaps take at most 1 MiB; the glyphs it held are
// dropped. A font whose cache is that large already is left as it is.
void GrowGlyphCache(SplashFont& font);

}  // namespace korla::print
