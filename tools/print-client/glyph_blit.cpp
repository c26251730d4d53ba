#include "tools/print-client/glyph_blit.h"

#include <cstring>

#include <splash/Splash.h>
#include <splash/SplashBitmap.h>
#include <splash/SplashClip.h>
#include <splash/SplashFont.h>
#include <splash/SplashGlyphBitmap.h>
#include <splash/SplashMath.h>
#include <splash/SplashPattern.h>

namespace korla::print {
namespace {

// Whether poppler would draw a 1-bit glyph on this state with its simplest
// grey pipe (opaque, no blend, static colour, a grey page with coverage),
// which writes the colour and full coverage for each dot.
bool SimplePipe(Splash& splash, bool identityTransfer) {
  const SplashBitmap* bitmap = splash.getBitmap();
  SplashPattern* pattern = splash.getFillPattern();
  return identityTransfer && bitmap && bitmap->getMode() == splashModeMono8 && bitmap->getAlphaPtr() && pattern &&
         pattern->isStatic() && splashRound(splash.getFillAlpha() * 255) == 255 && !splash.getSoftMask() &&
         !splash.getInNonIsolatedGroup() && !splash.getBlendFunc();
}

// Whether the clip shows every pixel of the box at (left, top): it is a
// rectangle (no path) holding the box.
bool WhollyInside(SplashClip& clip, int left, int top, int width, int height) {
  return clip.getNumPaths() == 0 && left >= clip.getXMin() && left + width <= clip.getXMax() && top >= clip.getYMin() &&
         top + height <= clip.getYMax();
}

// The glyph's dots on the page at (left, top): `grey` and full coverage.
void Lay(const SplashGlyphBitmap& glyph, SplashBitmap& bitmap, int left, int top, unsigned char grey) {
  const int rowBytes = (glyph.w + 7) / 8;
  for (int y = 0; y < glyph.h; ++y) {
    const unsigned char* dots = glyph.data + static_cast<std::size_t>(y) * rowBytes;
    unsigned char* pixels = bitmap.getDataPtr() + static_cast<std::size_t>(top + y) * bitmap.getRowSize() + left;
    unsigned char* coverage = bitmap.getAlphaPtr() + static_cast<std::size_t>(top + y) * bitmap.getWidth() + left;
    for (int byte = 0; byte < rowBytes; ++byte) {
      const int x = byte * 8;
      unsigned bits = dots[byte];
      if (bits == 0) continue;
      const int n = glyph.w - x < 8 ? glyph.w - x : 8;
      if (bits == 0xFF && n == 8) {
        std::memset(pixels + x, grey, 8);
        std::memset(coverage + x, 255, 8);
        continue;
      }
      for (int i = 0; i < n; ++i, bits <<= 1) {
        if ((bits & 0x80) == 0) continue;
        pixels[x + i] = grey;
        coverage[x + i] = 255;
      }
    }
  }
}

}  // namespace

GlyphPlace PlaceGlyph(Splash& splash, double x, double y) {
  const SplashCoord* matrix = splash.getMatrix();
  const SplashCoord xt = x * matrix[0] + y * matrix[2] + matrix[4];
  const SplashCoord yt = x * matrix[1] + y * matrix[3] + matrix[5];
  const int x0 = splashFloor(xt), y0 = splashFloor(yt);
  return GlyphPlace{x0, y0, splashFloor((xt - x0) * splashFontFraction), splashFloor((yt - y0) * splashFontFraction)};
}

void DrawGlyph(Splash& splash, const SplashGlyphBitmap& glyph, double x, double y, GlyphPlace place, bool identityTransfer) {
  const int left = place.x - glyph.x, top = place.y - glyph.y;
  SplashBitmap& bitmap = *splash.getBitmap();
  if (SimplePipe(splash, identityTransfer) && !glyph.aa && left >= 0 && top >= 0 && left + glyph.w <= bitmap.getWidth() &&
      top + glyph.h <= bitmap.getHeight() && WhollyInside(*splash.getClip(), left, top, glyph.w, glyph.h)) {
    SplashColor colour{};
    splash.getFillPattern()->getColor(left, top, colour);
    Lay(glyph, bitmap, left, top, colour[0]);
    return;
  }
  SplashGlyphBitmap drawn = glyph;
  splash.fillGlyph(x, y, &drawn);
}

}  // namespace korla::print
