// Fonts: the machine's font list, face names mapped to installed fonts, and
// faces realised at a size with FreeType.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/raster.h"

namespace korla::gdi {

// A family of the machine's font list.
struct FontFamily {
  std::u16string name;      // the name applications see ("Arial")
  std::string installed;    // the installed family it maps to ("Liberation Sans")
  BYTE charSet;             // ANSI_CHARSET for Latin faces, the script's for CJK faces
  BYTE pitchAndFamily;      // FIXED_PITCH or VARIABLE_PITCH with FF_*
  // Font files of the regular, bold, italic and bold italic styles, with their face indexes.
  std::string files[4];
  int indexes[4] = {0, 0, 0, 0};
};

// Windows face names with their installed stand-ins, then the installed scalable families themselves.
const std::vector<FontFamily>& FontList();
// The family a face name selects; unknown names get the system's substitute (Arial).
const FontFamily& FamilyOf(std::u16string_view faceName);
// The family that draws the characters other faces lack (the Chinese one);
// nullptr when it is not installed.
const FontFamily* LinkedFamily();

// Text metrics in device pixels.
struct FontMetrics {
  LONG ascent, descent, internalLeading, externalLeading, aveCharWidth, maxCharWidth;
  LONG underlinePosition, underlineThickness;  // below the baseline
  LONG strikeoutPosition, strikeoutThickness;  // above the baseline
  bool fixedPitch;
};

// A glyph's one-bit image: rows of `pitch` bytes, most significant bit leftmost.
struct GlyphImage {
  LONG left, top;  // of the image relative to the pen position (top: up from the baseline)
  LONG width, rows, pitch;
  std::vector<BYTE> bits;
};

// A font realised at a size in device pixels. Its calls take FreeType's lock.
class RealizedFont {
 public:
  // A cached font for a LOGFONT whose height and width are already in device pixels.
  static std::shared_ptr<RealizedFont> Get(const LOGFONTW& deviceFont);
  ~RealizedFont();

  const FontFamily& family() const { return *family_; }
  const FontMetrics& metrics() const { return metrics_; }
  LONG emPixels() const { return emPixels_; }
  // Advance in whole pixels, unrotated. A character the face lacks is
  // measured and drawn from the linked face (font linking); one in neither
  // face is the face's missing-glyph box.
  LONG Advance(char32_t c);
  // The glyph turned counter-clockwise by `angle` radians.
  GlyphImage Render(char32_t c, double angle);

  RealizedFont(const FontFamily& family, FT_Face face, const LOGFONTW& font);

 private:
  // The font whose glyph draws `c`: this one, or the linked face when only it has the glyph.
  RealizedFont& Holding(char32_t c);
  RealizedFont* Linked();
  // The smallest size (em pixels) of the face's hand-drawn bitmaps; 0 when it has none.
  LONG SmallestDrawnSize() const;

  const FontFamily* family_;
  FT_Face face_;
  LONG emPixels_;
  FontMetrics metrics_{};
  LOGFONTW font_;
  std::once_flag linkOnce_;
  std::shared_ptr<RealizedFont> linked_;
};

}  // namespace korla::gdi
