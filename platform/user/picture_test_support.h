// Pictures of windows compared with the expected pictures of testdata/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user::testing {

// The pixels of a PNG file, top row first.
struct Picture {
  LONG width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(LONG x, LONG y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
  bool operator==(const Picture&) const = default;
};

// Empty when the file cannot be read.
Picture ReadPicture(const std::filesystem::path& path);
// The pixels of a PNG file's bytes; empty when they are not one.
Picture DecodePicture(std::span<const std::uint8_t> png);

// Whether the PNG file `actual` shows the same pixels as `name` in the test
// data folder (which KORLA_UPDATE_PICTURES=1 replaces with it).
::testing::AssertionResult MatchesExpected(const std::filesystem::path& actual, const std::string& name);

// Saves a picture of `window` as `folder`/`name` and tells whether it shows
// the same pixels as `name` in the test data folder (which
// KORLA_UPDATE_PICTURES=1 replaces with it). Failures say which files to
// compare.
::testing::AssertionResult LooksAsExpected(HWND window, const std::filesystem::path& folder, const std::string& name);

}  // namespace korla::user::testing
