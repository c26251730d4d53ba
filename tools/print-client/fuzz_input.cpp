#include "tools/print-client/fuzz_input.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace korla::print {

const std::filesystem::path& FuzzInputFile(const std::uint8_t* data, std::size_t size) {
  // Never destroyed, so that it is still there for its removal at the end.
  static const std::filesystem::path* const file = [] {
    std::string name = (std::filesystem::temp_directory_path() / "korla-fuzz-input-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { std::filesystem::remove(*file); });
    return new std::filesystem::path(name);
  }();
  std::ofstream(*file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return *file;
}

}  // namespace korla::print
