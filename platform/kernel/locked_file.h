// A file of the machine that its processes and threads take turns on with
// flock: a shared lock to read, an exclusive one to change. The lock is held
// for the life of the object; closing the file releases it.
#pragma once

#include <filesystem>

#include "platform/kernel/types.h"

namespace korla::kernel {

class KORLA_EXPORT LockedFile {
 public:
  enum class Access {
    kRead,          // shared; the file and its folder are made when missing
    kReadExisting,  // shared, the file opened read-only; not ok() when there is none
    kChange,        // exclusive; the file and its folder are made when missing
    kChangeExisting,  // exclusive on a file that exists; not ok() when there is none
  };
  LockedFile(const std::filesystem::path& path, Access access);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace korla::kernel
