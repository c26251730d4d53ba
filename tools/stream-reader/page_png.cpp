#include "tools/stream-reader/page_png.h"

#include <png.h>

#include <cstdio>

#include "driver/stream_format.h"

namespace korla::stream_reader {

namespace {

// libpng reports errors by longjmp, so nothing with a destructor lives here.
bool WriteRows(std::FILE* file, std::uint32_t width, std::uint32_t height, std::uint32_t dotFactor,
               const std::uint8_t* bits) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height * dotFactor, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Square pixels, which viewers show undistorted: a page of 1200 dots an inch
    // across and 600 down has each line written `dotFactor` times. The file
    // records that resolution too (23622 dots a metre per 600 dots an inch).
    png_set_pHYs(png, info, 23622 * dotFactor, 23622 * dotFactor, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_set_invert_mono(png);  // the page has 1 for black, PNG grey has 0
    const std::size_t rowBytes = (width + 7) / 8;
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t repeat = 0; repeat < dotFactor; ++repeat) png_write_row(png, bits + y * rowBytes);
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return written;
}

}  // namespace

bool WritePagePng(const std::filesystem::path& path, const StreamPage& page) {
  if (page.bits.size() < (page.dotsAcross + 7) / 8 * std::size_t{page.lines}) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const std::uint32_t dotFactor = page.Item(korla::render::ITEM_DOT_FACTOR) == 2 ? 2 : 1;
  const bool written = WriteRows(file, page.dotsAcross, page.lines, dotFactor, page.bits.data());
  return std::fclose(file) == 0 && written;
}

}  // namespace korla::stream_reader
