/*
 * Keeps glyph bitmaps for recent lookups, most recently used first, within a byte budget. An entry
 * is keyed by the font's id, matrices, size and scaling, the glyph code and its sub-pixel
 * fractions. Find moves a hit to the front. Keep has the font draw the glyph, copies its dots into
 * the entry and then evicts from the back.
 */
#include "tools/print-client/glyph_cache.h"

#include <functional>

#include <goo/gmem.h>
#include <splash/SplashClip.h>
#include <splash/SplashFont.h>

namespace korla::print {
namespace {

// Folds a value into the running hash, shifting in the old hash so that the order of values
// counts.
void Mix(std::size_t& hash, std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15 + (hash << 6) + (hash >> 2); }

}  // namespace

std::size_t GlyphCache::Hash::operator()(const GlyphKey& key) const {
  std::size_t hash = std::hash<Ref>()(key.font.id);
  for (const double value : key.font.text) Mix(hash, std::hash<double>()(value));
  for (const double value : key.font.page) Mix(hash, std::hash<double>()(value));
  Mix(hash, std::hash<double>()(key.font.size));
  Mix(hash, std::hash<double>()(key.font.scaling));
  for (const int value : {key.code, key.xFrac, key.yFrac}) Mix(hash, std::hash<int>()(value));
  return hash;
}

std::size_t GlyphCache::Kept::Bytes() const { return sizeof(Kept) + dots.size() + 4 * sizeof(void*); }

// nullopt on a miss; nullptr for a key recorded without a bitmap (not made, or too large).
std::optional<const SplashGlyphBitmap*> GlyphCache::Find(const GlyphKey& key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  // splice leaves the map's iterators valid.
  kept_.splice(kept_.begin(), kept_, found->second);
  const Kept& kept = *found->second;
  return kept.glyph ? &*kept.glyph : nullptr;
}

void GlyphCache::Keep(const GlyphKey& key, SplashFont& font, int x, int y, SplashClip& clip) {
  // A key holding a NaN would never be found again.
  if (!(key == key) || index_.contains(key)) return;
  SplashGlyphBitmap glyph{};
  SplashClipResult shown = splashClipAllOutside;
  const bool made = font.getGlyph(key.code, key.xFrac, key.yFrac, &glyph, x, y, &clip, &shown);
  // Poppler makes the whole of a glyph the clip shows at all, and none of one it hides.
  if (made && shown == splashClipAllOutside) return;
  Kept kept{key, std::nullopt, {}};
  // Example: a 1-bit glyph 10 wide and 12 high has rows of 2 bytes, so 24 bytes.
  const std::size_t size = made && glyph.w > 0 && glyph.h > 0
                               ? static_cast<std::size_t>(glyph.aa ? glyph.w : (glyph.w + 7) / 8) * static_cast<std::size_t>(glyph.h)
                               : 0;
  // Glyphs above a sixteenth of the budget are recorded without dots.
  if (made && size <= maxBytes_ / 16) {
    kept.dots.assign(glyph.data, glyph.data + size);
    kept.glyph = glyph;
    kept.glyph->data = kept.dots.data();
    kept.glyph->freeData = false;
  }
  if (made && glyph.freeData) gfree(glyph.data);

  bytes_ += kept.Bytes();
  kept_.push_front(std::move(kept));
  index_.emplace(key, kept_.begin());
  // The newest entry is never evicted, even alone over the budget.
  while (bytes_ > maxBytes_ && kept_.size() > 1) {
    bytes_ -= kept_.back().Bytes();
    index_.erase(kept_.back().key);
    kept_.pop_back();
  }
}

}  // namespace korla::print
