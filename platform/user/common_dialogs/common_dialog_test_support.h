// What the common dialog tests share: a person on another thread who drives
// the dialog this thread runs, the message boxes the dialog raises, and
// pictures compared with the expected ones.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {

class CommonDialogTest : public korla::testing::MachineTest {
 protected:
  void TearDown() override {
    if (person_.joinable()) person_.join();
    if (owner_) DestroyWindow(owner_);
  }
  // Runs the steps of a person on another thread while this one runs a dialog.
  void Person(std::function<void()> steps) {
    if (person_.joinable()) person_.join();
    person_ = std::thread(std::move(steps));
  }
  HWND Owner() {
    if (!owner_) owner_ = MakeWindow(u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    return owner_;
  }
  std::thread person_;
  HWND owner_ = nullptr;
};

// The message box a dialog shows: a visible dialog window that it owns.
inline HWND WaitForBoxOf(HWND dialog) {
  HWND box = nullptr;
  automation::WaitFor([&] {
    for (const auto& window : automation::ListWindows())
      if (window.visible && window.className == u"#32770" && GetWindow(window.handle, GW_OWNER) == dialog) {
        box = window.handle;
        return true;
      }
    return false;
  });
  return box;
}

// The pixels of a PNG file as RGB rows, with its size in front.
inline std::vector<png_byte> Pixels(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(8 + PNG_IMAGE_SIZE(image));
  std::memcpy(pixels.data(), &image.width, 4);
  std::memcpy(pixels.data() + 4, &image.height, 4);
  if (!png_image_finish_read(&image, nullptr, pixels.data() + 8, 0, nullptr)) return {};
  return pixels;
}

// Whether a picture taken equals the expected one of testdata (rewritten
// instead when KORLA_UPDATE_PICTURES is set).
inline bool MatchesExpectedPicture(const std::filesystem::path& actual, const char* expectedName) {
  auto expected = std::filesystem::path(USER_TESTDATA) / expectedName;
  if (std::getenv("KORLA_UPDATE_PICTURES"))
    std::filesystem::copy_file(actual, expected, std::filesystem::copy_options::overwrite_existing);
  auto pixels = Pixels(actual);
  return !pixels.empty() && pixels == Pixels(expected);
}

}  // namespace korla::user::testing
