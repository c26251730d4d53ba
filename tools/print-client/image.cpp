/*
 * Decodes PNG and JPEG files into 24-bit rows, top first, in blue-green-red order and padded to 4
 * bytes, which Image::Header describes to StretchDIBits. Each decoder checks the size a file
 * claims against kMaxSide and kMaxPixels, through Image::White or before it, so it refuses a huge
 * header before allocating for it. ReadImage chooses the decoder by the file's first bytes. Every
 * failure gives nullopt with the reason in *error.
 */
#include "tools/print-client/image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>
#include <png.h>

namespace korla::print {

std::optional<Image> Image::White(LONG width, LONG height) {
  // The product is taken in 64 bits so it cannot overflow LONG: 30000 x 30000 passes the side
  // check but gives 900,000,000 pixels, and is refused.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || static_cast<int64_t>(width) * height > kMaxPixels) return std::nullopt;
  Image image;
  image.width = width;
  image.height = height;
  const std::size_t size = static_cast<std::size_t>(image.stride()) * static_cast<std::size_t>(height);
  // The buffer starts uninitialised. The fill below whitens every byte, padding included; for
  // width 5 the stride is 15 rounded up to 16.
  image.rows = std::make_shared_for_overwrite<BYTE[]>(size);
  std::fill_n(image.rows.get(), size, BYTE{0xFF});
  return image;
}

BITMAPINFO Image::Header() const {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bitCount;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

std::optional<Image> ReadPng(const std::filesystem::path& path, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = std::string("not a readable PNG file: ") + png.message;
    return std::nullopt;
  }
  auto image = Image::White(static_cast<LONG>(png.width), static_cast<LONG>(png.height));
  if (!image) {
    png_image_free(&png);
    *error = "the picture is too large";
    return std::nullopt;
  }
  // Asking libpng for BGR and passing the padded stride lets it write straight into Image's
  // layout.
  png.format = PNG_FORMAT_BGR;
  png_color white{255, 255, 255};  // transparent parts print on white paper
  if (!png_image_finish_read(&png, &white, image->rows.get(), image->stride(), nullptr)) {
    *error = std::string("damaged PNG file: ") + png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Jumps back to the setjmp in DecodeJpeg with libjpeg's message. The cast holds because the
// manager is JpegError's first member.
void OnJpegError(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, e->message);
  std::longjmp(e->jump, 1);
}

// Corrupt data is only a warning to libjpeg; a damaged picture is an error here.
void OnJpegMessage(j_common_ptr info, int level) {
  // In libjpeg, negative levels are warnings and others are trace messages, which stay ignored.
  if (level < 0) OnJpegError(info);
}

// Decodes into image (sized once the header is read); false with the reason on any fault.
// Nothing with a destructor lives across the jump.
bool DecodeJpeg(std::FILE* file, Image* image, std::string* error) {
  jpeg_decompress_struct info{};
  JpegError e{};
  info.err = jpeg_std_error(&e.manager);
  e.manager.error_exit = OnJpegError;
  e.manager.emit_message = OnJpegMessage;
  // A nonzero return means OnJpegError jumped here. Destroying the decompressor releases libjpeg's
  // memory, and *image may be left partly written.
  if (setjmp(e.jump)) {
    jpeg_destroy_decompress(&info);
    *error = std::string("damaged JPEG file: ") + e.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;  // grey and CMYK pictures come out as RGB too
  // The size is checked before decoding starts: a progressive picture's decoder
  // allocates the whole picture's coefficients as it starts.
  jpeg_calc_output_dimensions(&info);
  // Requiring three components ensures each scanline is width * 3 bytes, which fits within the
  // row's stride.
  if (info.output_components != 3 || info.output_width > static_cast<JDIMENSION>(kMaxSide) ||
      info.output_height > static_cast<JDIMENSION>(kMaxSide) ||
      static_cast<int64_t>(info.output_width) * info.output_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    *error = "unsupported or too large JPEG picture";
    return false;
  }
  jpeg_start_decompress(&info);
  *image = Image::White(static_cast<LONG>(info.output_width), static_cast<LONG>(info.output_height)).value();  // the size is checked above
  while (info.output_scanline < info.output_height) {
    // Each scanline decodes straight into its own row of the image, in place.
    BYTE* row = image->Pixel(0, static_cast<LONG>(info.output_scanline));
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    for (LONG x = 0; x < image->width; ++x) std::swap(row[x * 3], row[x * 3 + 2]);  // RGB to BGR
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<Image> ReadJpeg(const std::filesystem::path& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = "cannot open the file";
    return std::nullopt;
  }
  Image image;
  bool ok = DecodeJpeg(file, &image, error);
  // DecodeJpeg never closes the file, so it is closed here on both success and failure.
  std::fclose(file);
  if (!ok) return std::nullopt;
  return image;
}

std::optional<Image> ReadImage(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  unsigned char magic[4] = {};
  in.read(reinterpret_cast<char*>(magic), sizeof magic);
  // A file shorter than the magic leaves the unread bytes zero and gcount small, so an empty file
  // matches neither test and gets the error below.
  if (in.gcount() >= 4 && magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G') return ReadPng(path, error);
  if (in.gcount() >= 2 && magic[0] == 0xFF && magic[1] == 0xD8) return ReadJpeg(path, error);
  *error = "neither a PNG nor a JPEG file";
  return std::nullopt;
}

}  // namespace korla::print
