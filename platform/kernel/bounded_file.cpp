#include "platform/kernel/bounded_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korla::kernel {

std::optional<std::string> ReadBoundedFile(const std::filesystem::path& file, std::size_t maxBytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Reads in pieces up to one byte past the bound, so that neither the size
  // the file claims nor a file that grows meanwhile decides what is held.
  std::string bytes;
  char piece[16384];
  bool failed = false;
  while (bytes.size() <= maxBytes) {
    const ssize_t n = ::read(fd, piece, std::min(sizeof piece, maxBytes + 1 - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0;
      break;
    }
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (failed || bytes.size() > maxBytes) return std::nullopt;
  return bytes;
}

}  // namespace korla::kernel
