/*
 * Carries bytes between processes in a memory file of no path: SealedFileOf writes them and seals
 * the file, while ReadSealedFile accepts a passed descriptor only when those same seals hold and
 * its size is within the caller's bound, then reads exactly that size.
 */
#include "platform/user/channel_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/descriptor_io.h"

namespace korla::user {
namespace {

// The seals that fix a file's size and contents; the writer adds the same set that the reader
// demands.
constexpr int kFixed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

}  // namespace

Descriptor SealedFileOf(std::span<const char> bytes) {
  Descriptor file(::memfd_create("korla-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!file) return {};
  if (!kernel::WriteAll(file.get(), std::string_view(bytes.data(), bytes.size()))) return {};
  if (::fcntl(file.get(), F_ADD_SEALS, kFixed | F_SEAL_SEAL) != 0) return {};
  return file;
}

std::optional<std::vector<char>> ReadSealedFile(int fd, std::size_t maxSize) {
  const int seals = ::fcntl(fd, F_GET_SEALS);
  struct stat status {};
  if (seals < 0 || (seals & kFixed) != kFixed || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
      static_cast<std::size_t>(status.st_size) > maxSize)
    return std::nullopt;
  std::vector<char> bytes(static_cast<std::size_t>(status.st_size));
  for (std::size_t read = 0; read < bytes.size();) {
    // Reads by offset, so the file position, which is shared with the sender's descriptor, is
    // neither used nor moved.
    ssize_t n = ::pread(fd, bytes.data() + read, bytes.size() - read, static_cast<off_t>(read));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    read += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace korla::user
