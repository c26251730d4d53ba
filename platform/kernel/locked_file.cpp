#include "platform/kernel/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace korla::kernel {

LockedFile::LockedFile(const std::filesystem::path& path, Access access) {
  if (access == Access::kReadExisting || access == Access::kChangeExisting) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } else {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno == ENOENT) {  // the folder is made on first use
      std::error_code ignored;
      std::filesystem::create_directories(path.parent_path(), ignored);
      fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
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
