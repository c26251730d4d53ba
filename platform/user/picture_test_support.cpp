#include "platform/user/picture_test_support.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "platform/user/automation.h"

namespace korla::user::testing {

std::vector<unsigned char> Pixels(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(8 + PNG_IMAGE_SIZE(image));
  std::memcpy(pixels.data(), &image.width, 4);
  std::memcpy(pixels.data() + 4, &image.height, 4);
  if (!png_image_finish_read(&image, nullptr, pixels.data() + 8, 0, nullptr)) return {};
  return pixels;
}

::testing::AssertionResult LooksAsExpected(HWND window, const std::filesystem::path& folder, const std::string& name) {
  auto actual = folder / name;
  if (!korla::automation::SavePicture(window, actual)) return ::testing::AssertionFailure() << "no picture of the window";
  auto expected = std::filesystem::path(USER_TESTDATA) / name;
  if (std::getenv("KORLA_UPDATE_PICTURES"))
    std::filesystem::copy_file(actual, expected, std::filesystem::copy_options::overwrite_existing);
  auto pixels = Pixels(actual);
  if (pixels.empty() || pixels != Pixels(expected))
    return ::testing::AssertionFailure() << "compare " << actual << " with " << expected;
  return ::testing::AssertionSuccess();
}

}  // namespace korla::user::testing
