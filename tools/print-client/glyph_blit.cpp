#include "tools/print-client/glyph_blit.h"

#include <algorithm>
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

// The glyph's dots on the page at (left, top) that lie in the clip's
// rectangle (rows and columns from its least to its greatest pixel, as
// poppler tests a pixel) and on the page: `grey` and full coverage.
void Lay(const SplashGlyphBitmap& glyph, SplashBitmap& bitmap, SplashClip& clip, int left, int top, unsigned char grey) {
  // The part of the glyph to lay, in its own columns and rows: [x0, x1) and [y0, y1).
  const int x0 = std::max({0, clip.getXMinI() - left, -left});
  const int x1 = std::min({glyph.w, clip.getXMaxI() + 1 - left, bitmap.getWidth() - left});
  const int y0 = std::max({0, clip.getYMinI() - top, -top});
  const int y1 = std::min({glyph.h, clip.getYMaxI() + 1 - top, bitmap.getHeight() - top});
  if (x0 >= x1) return;
  const int rowBytes = (glyph.w + 7) / 8;
  for (int y = y0; y < y1; ++y) {
    const unsigned char* dots = glyph.data + static_cast<std::size_t>(y) * rowBytes;
    unsigned char* pixels = bitmap.getDataPtr() + static_cast<std::size_t>(top + y) * bitmap.getRowSize() + left;
    unsigned char* coverage = bitmap.getAlphaPtr() + static_cast<std::size_t>(top + y) * bitmap.getWidth() + left;
    for (int byte = x0 / 8; byte <= (x1 - 1) / 8; ++byte) {
      const int x = byte * 8;
      // The byte's dots, without those left of x0 or from x1 on.
      unsigned bits = dots[byte];
      if (x < x0) bits &= 0xFFu >> (x0 - x);
      if (x + 8 > x1) bits &= (0xFFu << (x + 8 - x1)) & 0xFFu;
      if (bits == 0) continue;
      if (bits == 0xFF) {
        std::memset(pixels + x, grey, 8);
        std::memset(coverage + x, 255, 8);
        continue;
      }
      for (int i = 0; i < 8; ++i, bits <<= 1) {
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
  SplashClip& clip = *splash.getClip();
  if (SimplePipe(splash, identityTransfer) && !glyph.aa && clip.getNumPaths() == 0) {
    SplashColor colour{};
    splash.getFillPattern()->getColor(left, top, colour);
    Lay(glyph, *splash.getBitmap(), clip, left, top, colour[0]);
    return;
  }
  SplashGlyphBitmap drawn = glyph;
  splash.fillGlyph(x, y, &drawn);
}

}  // namespace korla::print
