// Feeds arbitrary bytes to the GIF decoder; every frame it gives must cover
// the whole logical screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/gif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto animation = korla::gdi::DecodeGif({data, size});
  if (!animation) return 0;
  if (animation->frames.empty()) std::abort();
  for (const korla::gdi::GifFrame& frame : animation->frames)
    if (frame.image->width() != animation->width || frame.image->height() != animation->height || frame.image->bpp() != 32) std::abort();
  return 0;
}
