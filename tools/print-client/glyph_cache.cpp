#include "tools/print-client/glyph_cache.h"

#include <cstddef>

#include <goo/gmem.h>
#include <splash/SplashFont.h>

// A slot of poppler's glyph cache: the glyph's character code and its
// fraction of a pixel across and down, whether it holds a glyph (the top bit)
// and how recently it was used, and the glyph's bitmap offset and size.
// Poppler keeps the layout to itself (its fonts only point to the slots).
struct SplashFontCacheTag {
  int c;
  short xFrac, yFrac;
  int mru;
  int x, y, w, h;
};

namespace korla::print {
namespace {

// The glyphs a grown cache holds, as 32 sets of 8 (poppler's own cache for its
// smallest glyphs), and the most memory their bitmaps may take.
constexpr int kSets = 32;
constexpr int kAssoc = 8;
constexpr std::size_t kMaxCacheBytes = 1 << 20;

// Poppler's cache is the font's own (protected) state: it is reached through
// pointers to its members, which a class derived from the font may form.
struct CacheOf : SplashFont {
  static constexpr unsigned char* SplashFont::* kCache = &CacheOf::cache;
  static constexpr SplashFontCacheTag* SplashFont::* kTags = &CacheOf::cacheTags;
  static constexpr int SplashFont::* kGlyphSize = &CacheOf::glyphSize;
  static constexpr int SplashFont::* kSets = &CacheOf::cacheSets;
  static constexpr int SplashFont::* kAssoc = &CacheOf::cacheAssoc;
};

}  // namespace

void GrowGlyphCache(SplashFont& font) {
  const int glyphSize = font.*CacheOf::kGlyphSize;
  const int sets = font.*CacheOf::kSets, assoc = font.*CacheOf::kAssoc;
  // No cache (poppler could not have one), one as large already, or glyphs too large.
  if (glyphSize <= 0 || assoc == 0 || sets * assoc >= kSets * kAssoc ||
      static_cast<std::size_t>(glyphSize) * kSets * kAssoc > kMaxCacheBytes)
    return;
  auto* cache = static_cast<unsigned char*>(gmallocn_checkoverflow(kSets * kAssoc, glyphSize));
  auto* tags = static_cast<SplashFontCacheTag*>(gmallocn_checkoverflow(kSets * kAssoc, sizeof(SplashFontCacheTag)));
  if (!cache || !tags) {
    gfree(cache);
    gfree(tags);
    return;
  }
  // Empty slots, ranked in each set as poppler ranks them: the last is taken first.
  for (int i = 0; i < kSets * kAssoc; ++i) tags[i] = SplashFontCacheTag{0, 0, 0, i & (kAssoc - 1), 0, 0, 0, 0};
  gfree(font.*CacheOf::kCache);
  gfree(font.*CacheOf::kTags);
  font.*CacheOf::kCache = cache;
  font.*CacheOf::kTags = tags;
  font.*CacheOf::kSets = kSets;
  font.*CacheOf::kAssoc = kAssoc;
}

}  // namespace korla::print
