// The glyphs the renderer has drawn, kept as poppler made them, so that each
// is made once a job: poppler's own cache holds a handful of a text face's
// glyphs at a printer's resolution, fewer than a line of text uses, and is
// dropped with the font whenever poppler makes room for another.
#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include <Object.h>
#include <splash/SplashGlyphBitmap.h>

class SplashClip;
class SplashFont;

namespace korla::print {

// What poppler makes a text state's font of: the font's object, the text
// matrix, size and scaling, and the transformation to the page (without its
// offset, which a band moves).
struct FontKey {
  Ref id;
  std::array<double, 4> text;
  double size, scaling;
  std::array<double, 4> page;
  bool operator==(const FontKey&) const = default;
};

// A glyph as poppler's fillChar asks for it: the character code in the font
// and the fraction of a pixel its origin lies at, across and down.
struct GlyphKey {
  FontKey font;
  int code, xFrac, yFrac;
  bool operator==(const GlyphKey&) const = default;
};

class GlyphCache {
 public:
  // The cache keeps at most `maxBytes` of glyphs, dropping those used
  // longest ago; a glyph larger than a sixteenth of that is not kept.
  explicit GlyphCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  // The glyph of `key`: its bitmap (the cache's own, valid until the next
  // Keep); nullptr where poppler draws it itself (the font has no such glyph,
  // or it is too large to keep); nullopt where it was not made yet.
  std::optional<const SplashGlyphBitmap*> Find(const GlyphKey& key);
  // Makes the glyph of `key` through `font` (poppler's font for the key's
  // text state) and keeps it, or that poppler draws it; a glyph at pixel
  // (x, y) that `clip` hides wholly is not made (poppler makes none).
  void Keep(const GlyphKey& key, SplashFont& font, int x, int y, SplashClip& clip);

  // The glyphs' bitmaps and records the cache holds, in bytes.
  std::size_t bytes() const { return bytes_; }

 private:
  struct Hash {
    std::size_t operator()(const GlyphKey& key) const;
  };
  struct Kept {
    GlyphKey key;
    std::optional<SplashGlyphBitmap> glyph;  // none: poppler draws it
    std::vector<unsigned char> dots;
    std::size_t Bytes() const;
  };

  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::list<Kept> kept_;  // the one used last first
  std::unordered_map<GlyphKey, std::list<Kept>::iterator, Hash> index_;
};

}  // namespace korla::print
