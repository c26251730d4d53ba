// Icon files: the .ico format that icon resources keep whole. A directory of
// entries, each a DIB (colour rows, then the AND mask, the header's height
// doubled) or a PNG image; the entry chosen for a size; decoding and scaling.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/surface.h"

namespace korla::gdi {

// A decoded icon picture.
struct IconImage {
  // 32 bits a pixel, top-down. With `alpha`, the fourth byte of each pixel is
  // its opacity (not premultiplied); without, the mask says what shows.
  std::shared_ptr<Surface> color;
  // 1 bit a pixel, top-down: 1 where the background shows through (ANDed),
  // 0 where the colour is laid (XORed) over it.
  std::shared_ptr<Surface> mask;
  bool alpha = false;

  LONG width() const { return color->width(); }
  LONG height() const { return color->height(); }
  BYTE AlphaAt(LONG x, LONG y) const { return color->Row(y)[4 * x + 3]; }
};

struct IconEntry {
  LONG width = 0;   // as the directory gives it (0 stands for 256)
  LONG height = 0;
  int bitsPerPixel = 0;  // of the image itself where its header tells
  std::span<const BYTE> image;
};

// The entries of an icon file; nullopt when the file does not start with an
// icon directory or names an image outside itself.
KORLA_EXPORT std::optional<std::vector<IconEntry>> ReadIconDirectory(std::span<const BYTE> file);

// The entry drawn at cx x cy: an entry of exactly that size, else the
// smallest one larger in both directions (scaled down), else the largest
// (scaled up); among entries of the chosen size, the most colours.
// nullptr for no entries.
KORLA_EXPORT const IconEntry* ChooseIconEntry(const std::vector<IconEntry>& entries, LONG cx, LONG cy);

// Decodes an entry's image. A DIB of 1, 4, 8, 24 or 32 bits a pixel with its
// AND mask (a 32-bit image may leave the mask out: its alpha gives it), or a
// PNG image; nullopt when it is damaged or beyond 1024 pixels a side.
KORLA_EXPORT std::optional<IconImage> DecodeIconEntry(std::span<const BYTE> image);

// The picture at another size: each pixel averages the pixels it covers
// (weighted by their opacity) when shrinking, takes the nearest when growing.
// nullopt for a size no surface can have.
KORLA_EXPORT std::optional<IconImage> ScaleIconImage(const IconImage& image, LONG cx, LONG cy);

// A picture of width x height, all its pixels 0; nullopt for a size no
// surface can have.
KORLA_EXPORT std::optional<IconImage> BlankIconImage(LONG width, LONG height, bool alpha);

// Fills the picture's colour with the rows [top, top + its height) of a
// surface. With keepAlpha (a 32-bit source whose fourth bytes are opacity)
// each pixel keeps its opacity, and the picture has alpha once one is not 0;
// without, the opacity is 0.
KORLA_EXPORT void CopyColorRows(IconImage& image, const Surface& source, LONG top, bool keepAlpha);

// A picture from 32-bit colour with alpha, the mask made where alpha is 0.
KORLA_EXPORT std::optional<IconImage> IconImageFromAlpha(std::shared_ptr<Surface> color);

}  // namespace korla::gdi
