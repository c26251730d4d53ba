/*
 * Decodes PNG files or bytes with libpng's simplified reading interface into Picture values, and
 * compares a saved window picture with the expected one in the USER_TESTDATA folder. ReadPicture
 * and DecodePicture only begin the read; FinishReading converts to packed RGB and turns each pixel
 * into a COLORREF. Any failure gives an empty Picture, which MatchesExpected counts as a mismatch.
 */
#include "platform/user/picture_test_support.h"

#include <png.h>

#include <cstdlib>

#include "platform/user/automation.h"

namespace korla::user::testing {

namespace {

// The pixels of an image whose reading has begun.
Picture FinishReading(png_image& image) {
  // Asking for RGB makes libpng convert whatever the file holds to three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  Picture picture{static_cast<LONG>(image.width), static_cast<LONG>(image.height), {}};
  picture.pixels.reserve(rgb.size() / 3);
  // A row stride of 0 packs the rows with no gap, so the bytes run pixel after pixel from the top
  // row down.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) picture.pixels.push_back(RGB(rgb[i], rgb[i + 1], rgb[i + 2]));
  return picture;
}

}  // namespace

Picture ReadPicture(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return FinishReading(image);
}

Picture DecodePicture(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  return FinishReading(image);
}

::testing::AssertionResult MatchesExpected(const std::filesystem::path& actual, const std::string& name) {
  auto expected = std::filesystem::path(USER_TESTDATA) / name;
  // When the variable is set to any value, the expected file is first overwritten with the actual
  // one.
  if (std::getenv("KORLA_UPDATE_PICTURES"))
    std::filesystem::copy_file(actual, expected, std::filesystem::copy_options::overwrite_existing);
  auto picture = ReadPicture(actual);
  // An unreadable actual picture fails even when the expected one is also empty; the comparison
  // covers width and height as well as pixels.
  if (picture.pixels.empty() || picture != ReadPicture(expected))
    return ::testing::AssertionFailure() << "compare " << actual << " with " << expected;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult LooksAsExpected(HWND window, const std::filesystem::path& folder, const std::string& name) {
  auto actual = folder / name;
  std::filesystem::create_directories(folder);
  if (!korla::automation::SavePicture(window, actual)) return ::testing::AssertionFailure() << "no picture of the window";
  return MatchesExpected(actual, name);
}

}  // namespace korla::user::testing
