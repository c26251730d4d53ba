#include "platform/kernel/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/drive_files.h"

namespace korla::kernel {
namespace {

// A file of the machine's drives is found beneath them; the machine's own
// files (its runtime folder) are where the machine's root says.
int Open(const std::filesystem::path& path, int flags) {
  if (machine::PathInDrives(path)) return machine::OpenInDrives(path, flags, 0644);
  return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

}  // namespace

LockedFile::LockedFile(const std::filesystem::path& path, Access access) {
  if (access == Access::kReadExisting || access == Access::kChangeExisting) {
    fd_ = Open(path, O_RDONLY);
  } else {
    fd_ = Open(path, O_RDWR | O_CREAT);
    if (fd_ < 0 && errno == ENOENT && !machine::PathInDrives(path)) {  // the folder is made on first use
      std::error_code ignored;
      std::filesystem::create_directories(path.parent_path(), ignored);
      fd_ = Open(path, O_RDWR | O_CREAT);
    }
  }
  if (fd_ < 0) return;
  while (::flock(fd_, access == Access::kChange || access == Access::kChangeExisting ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
  }
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace korla::kernel
