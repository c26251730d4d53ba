#include "driver/page_buffer.h"

namespace korla::render {

void PageBuffer::Attach(std::uint8_t* pixels, int width, int height) {
  pixels_ = pixels;
  raster_ = pixels ? GreyRaster{pixels, width, height} : GreyRaster{};
  drawn_.Reset(raster_.width, raster_.height);
  whole_ = false;
}

std::uint8_t* PageBuffer::Detach() {
  std::uint8_t* pixels = pixels_;
  Attach(nullptr, 0, 0);
  return pixels;
}

GreyRaster PageBuffer::Whole() {
  if (!whole_ && pixels_) drawn_.Settle(pixels_);
  whole_ = true;
  return raster_;
}

DrawnRaster PageBuffer::Rows(int width, int height) {
  if (width < 0 || height < 0 || static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > bytes()) return {};
  if (whole_ || width != raster_.width || height != raster_.height) return {{Whole().pixels, width, height}, {}};
  return {raster_, drawn_.Reached()};
}

void PageBuffer::NextPage() {
  drawn_.NextPage();
  whole_ = false;
}

}  // namespace korla::render
