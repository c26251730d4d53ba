/*
 * Decodes a GIF held in memory with giflib, reading through a callback over the span, and paints
 * every image onto one 32-bit canvas the size of the logical screen. DecodeGif checks the screen
 * size, then walks the records in file order. An extension updates the pending control block or
 * the loop count. An image is painted, copied out as a frame, disposed of, and then resets the
 * control block so that block governs only that image. DrawGifFrame converts a frame with
 * IconImageFromAlpha and draws it with DrawIconImage.
 */
#include "platform/gdi/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/icon.h"
#include "platform/gdi/icons.h"

namespace korla::gdi {

namespace {

// 16 << 20 bytes, the budget for all frames' surfaces together: DecodeGif checks one screen
// against it, and ReadImage checks each frame it adds.
constexpr std::size_t kMaxFrameBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxFrames = 1024;

struct Reader {
  std::span<const BYTE> data;
  std::size_t position = 0;
};

// The input callback for giflib: it copies at most what is left of the span and treats a negative
// count as 0. With 10 bytes left and 20 asked for, it returns 10 and never reads past the end.
int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  std::size_t take = std::min(static_cast<std::size_t>(std::max(count, 0)), reader->data.size() - reader->position);
  std::memcpy(out, reader->data.data() + reader->position, take);
  reader->position += take;
  return static_cast<int>(take);
}

// Closes the decoder on every return from DecodeGif; the close's error code is dropped.
struct Closer {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

// The row of an interlaced image that its i-th stored line fills: every
// eighth row from 0, every eighth from 4, every fourth from 2, every second from 1.
LONG InterlacedRow(LONG i, LONG height) {
  const LONG passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  for (const auto& [first, step] : passes) {
    LONG rows = (height - first + step - 1) / step;
    if (i < rows) return first + i * step;
    i -= rows;
  }
  return height;  // beyond the image: not drawn
}

struct Composer {
  GifAnimation animation;
  std::shared_ptr<Surface> canvas;
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

  bool ReadExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    // A block starts with its length; the loop count follows "NETSCAPE2.0" in a block of its own.
    bool first = true, netscape = false;
    while (block) {
      if (first && code == GRAPHICS_EXT_FUNC_CODE) DGifExtensionToGCB(block[0], block + 1, &control);
      if (first && code == APPLICATION_EXT_FUNC_CODE) netscape = block[0] == 11 && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
      // The loop sub-block is {length, 1, low, high}; the bytes 3, 1, 3, 0 give 3 loops.
      if (!first && netscape && block[0] >= 3 && block[1] == 1) animation.loops = static_cast<WORD>(block[2] | (block[3] << 8));
      first = false;
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
  }

  bool ReadImage(GifFileType* gif) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colors || desc.Width < 1 || desc.Height < 1) return false;
    if (!canvas) canvas = Surface::Make(animation.width, animation.height, 32, true);  // made once an image comes
    if (!canvas) return false;
    // Checked before painting. A 2048 x 2048 screen takes exactly 16 MiB, so its first frame
    // passes (1 * 16 MiB is not above the limit) and its second fails; the 1025th frame fails
    // whatever its size.
    if (animation.frames.size() == kMaxFrames || (animation.frames.size() + 1) * canvas->size() > kMaxFrameBytes) return false;
    std::optional<Surface> previous;
    if (control.DisposalMode == DISPOSE_PREVIOUS) previous.emplace(*canvas);
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    for (LONG i = 0; i < desc.Height; ++i) {
      if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
      LONG y = desc.Top + (desc.Interlace ? InterlacedRow(i, desc.Height) : i);
      // The line has still been read, which keeps the decoder's position in the image data in step
      // for the lines after it.
      if (y >= canvas->height()) continue;
      BYTE* row = canvas->Row(y);
      for (LONG x = 0; x < desc.Width && desc.Left + x < canvas->width(); ++x) {
        int index = line[static_cast<std::size_t>(x)];
        if (index == control.TransparentColor || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        BYTE* p = row + 4 * (desc.Left + x);
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
        p[3] = 255;
      }
    }
    // The frame is taken before disposal, so disposal only changes what later frames start from; a
    // delay of 5 hundredths becomes 50 ms.
    animation.frames.push_back(GifFrame{std::make_shared<Surface>(*canvas), static_cast<UINT>(control.DelayTime) * 10});
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      LONG right = std::min<LONG>(desc.Left + desc.Width, canvas->width()), bottom = std::min<LONG>(desc.Top + desc.Height, canvas->height());
      for (LONG y = desc.Top; y < bottom; ++y)
        if (desc.Left < right) std::memset(canvas->Row(y) + 4 * desc.Left, 0, static_cast<std::size_t>(right - desc.Left) * 4);
    } else if (previous) {
      std::memcpy(canvas->bits(), previous->bits(), canvas->size());
    }
    // A control block governs one image only: a following image without its own gets no delay,
    // transparency or disposal.
    control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    return true;
  }
};

}  // namespace

std::optional<GifAnimation> DecodeGif(std::span<const BYTE> file) {
  Reader reader{file};
  int error = 0;
  std::unique_ptr<GifFileType, Closer> gif(DGifOpen(&reader, ReadBytes, &error));
  if (!gif) return std::nullopt;
  Composer composer;
  composer.animation.width = gif->SWidth;
  composer.animation.height = gif->SHeight;
  const std::size_t frameBytes = static_cast<std::size_t>(Surface::StrideOf(gif->SWidth, 32)) * static_cast<std::size_t>(gif->SHeight);
  if (!Surface::Fits(gif->SWidth, gif->SHeight, 32) || frameBytes > kMaxFrameBytes) return std::nullopt;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!composer.ReadExtension(gif.get())) return std::nullopt;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (!composer.ReadImage(gif.get())) return std::nullopt;
    }
  }
  if (composer.animation.frames.empty()) return std::nullopt;
  return std::move(composer.animation);
}

bool DrawGifFrame(HDC dc, int x, int y, int cx, int cy, const GifFrame& frame) {
  auto image = IconImageFromAlpha(frame.image);
  if (!image) return false;
  return DrawIconImage(dc, x, y, cx ? cx : image->width(), cy ? cy : image->height(), *image, DI_NORMAL, nullptr);
}

}  // namespace korla::gdi
