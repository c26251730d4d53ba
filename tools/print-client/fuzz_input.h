// The file through which a fuzz target of the print client hands it an input,
// as a person names a file to print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace korla::print {

// A file of its own in the temporary folder, made at the first call and
// removed when the process ends, holding `size` bytes from `data`.
const std::filesystem::path& FuzzInputFile(const std::uint8_t* data, std::size_t size);

}  // namespace korla::print
