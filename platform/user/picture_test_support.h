// Pictures of windows compared with the expected pictures of testdata/.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user::testing {

// The pixels of a PNG file as RGB rows, with its size in front; empty when unreadable.
std::vector<unsigned char> Pixels(const std::filesystem::path& path);

// Saves a picture of `window` as `folder`/`name` and tells whether it shows
// the same pixels as `name` in the test data folder (which KORLA_UPDATE_PICTURES=1
// replaces with it). Failures say which files to compare.
::testing::AssertionResult LooksAsExpected(HWND window, const std::filesystem::path& folder, const std::string& name);

}  // namespace korla::user::testing
