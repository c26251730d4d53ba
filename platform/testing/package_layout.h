// Files of the built printer package laid out in a test's machine where the
// package puts them, so that a file the package lacks fails the test that
// needs it instead of being copied in from the build.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace korla::testing {

// The host path of a file of the built package, such as "Driver/Wardlet.exe"
// (whether or not the package holds it).
std::filesystem::path PackageFile(std::string_view packagePath);

// Copies each package file into the machine's `windowsFolder` under its own
// name; a file the package lacks, or a failed copy, fails the test and gives false.
bool LayOutFromPackage(std::u16string_view windowsFolder, std::initializer_list<std::string_view> packageFiles);

}  // namespace korla::testing
