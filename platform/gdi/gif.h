// GIF files: the frames of an animation, each composed as it shows on the
// logical screen (the frames before it, disposed of as they ask, under it),
// with its delay and the animation's loop count.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/surface.h"

namespace korla::gdi {

struct GifFrame {
  // The logical screen while the frame shows: 32 bits a pixel, top-down; the
  // fourth byte of a pixel is 255 where a frame has painted it and 0 where
  // the background shows through (never painted, transparent, or disposed of).
  std::shared_ptr<Surface> image;
  UINT delay = 0;  // milliseconds (the file counts hundredths of a second)
};

struct GifAnimation {
  LONG width = 0;
  LONG height = 0;
  // How often the animation repeats after its first showing, 0 for ever;
  // nullopt when the file does not say (it shows once).
  std::optional<WORD> loops;
  std::vector<GifFrame> frames;
};

// Decodes a GIF file held in memory: global and local colour tables,
// interlaced images, transparency and the disposal methods (none, leave,
// restore to background, restore to previous). nullopt for data that is
// damaged or truncated, holds no image, or holds more than 1024 frames or
// frames that would take more than 16 MiB; nothing outside `file` is ever read.
KORLA_EXPORT std::optional<GifAnimation> DecodeGif(std::span<const BYTE> file);

// Draws a frame with its top left corner at (x, y), at its size or stretched
// to cx x cy logical units when they are not 0; where the frame shows the
// background, the DC's pixels stay.
KORLA_EXPORT bool DrawGifFrame(HDC dc, int x, int y, int cx, int cy, const GifFrame& frame);

}  // namespace korla::gdi
