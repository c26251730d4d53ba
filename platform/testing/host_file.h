// A test's read of a whole host file in one go (empty when it cannot be read).
#pragma once

#include <filesystem>
#include <string>

namespace korla::testing {

std::string ReadHostFile(const std::filesystem::path& path);

}  // namespace korla::testing
