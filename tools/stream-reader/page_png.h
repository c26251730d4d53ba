// Writes a decoded page as a black-and-white PNG a person can look at: with
// square pixels, a page of the 1200 mode (1200 x 600 dots an inch) having
// each line twice, and its resolution recorded (pHYs).
#pragma once

#include <filesystem>

#include "tools/stream-reader/stream_reader.h"

namespace korla::stream_reader {

// False when the file cannot be written.
bool WritePagePng(const std::filesystem::path& path, const StreamPage& page);

}  // namespace korla::stream_reader
