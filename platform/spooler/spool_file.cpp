#include "platform/spooler/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/kernel/descriptor_io.h"
#include "platform/kernel/drive_files.h"

namespace korla::spooler {

bool SpoolFile::Open(const std::filesystem::path& host) {
  Close();
  fd_ = machine::OpenInDrives(host, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return fd_ >= 0;
}

bool SpoolFile::Write(std::string_view bytes) {
  return fd_ >= 0 && kernel::WriteAll(fd_, bytes);
}

void SpoolFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace korla::spooler
