#include "platform/spooler/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/drive_files.h"

namespace korla::spooler {

bool SpoolFile::Open(const std::filesystem::path& host) {
  Close();
  fd_ = machine::OpenInDrives(host, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return fd_ >= 0;
}

bool SpoolFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SpoolFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace korla::spooler
