// A test's read of a whole host file in one go (empty when it cannot be read),
// and its write of one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korla::testing {

std::string ReadHostFile(const std::filesystem::path& path);
// Replaces the file's contents with `bytes`, making its folder first; false when it cannot be written.
bool WriteHostFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace korla::testing
