#include "platform/kernel/share_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/files.h"

namespace korla::kernel::files {
namespace {

constexpr off_t kHasAccess = 0x7000000000000000;
constexpr off_t kRefusesShare = kHasAccess + 16;

off_t Marker(off_t base, Access a) { return base + static_cast<int>(a); }

struct flock MarkerLock(short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return lock;
}

// Whether another open holds a mark on the byte.
bool Held(int fd, off_t byte) {
  struct flock probe = MarkerLock(F_WRLCK, byte);
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void Hold(int fd, off_t byte) {
  struct flock lock = MarkerLock(F_RDLCK, byte);
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

bool Shares(DWORD share, Access a) {
  const DWORD flag[] = {FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE};
  return share & flag[static_cast<int>(a)];
}

}  // namespace

bool ClaimShare(int fd, const ShareRequest& request) {
  const Access all[] = {Access::kRead, Access::kWrite, Access::kDelete};
  const bool wants[] = {request.read, request.write, request.del};
  if (!request.read && !request.write && !request.del) return true;  // attribute-only opens share everything
  for (Access a : all) {
    const bool wanted = wants[static_cast<int>(a)];
    if (wanted && Held(fd, Marker(kRefusesShare, a))) return Fail(ERROR_SHARING_VIOLATION);
    if (!Shares(request.share, a) && Held(fd, Marker(kHasAccess, a))) return Fail(ERROR_SHARING_VIOLATION);
  }
  for (Access a : all) {
    if (wants[static_cast<int>(a)]) Hold(fd, Marker(kHasAccess, a));
    if (!Shares(request.share, a)) Hold(fd, Marker(kRefusesShare, a));
  }
  return true;
}

bool RefusedByAnOpen(const std::filesystem::path& host, Access access) {
  const int fd = machine::OpenInDrives(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);  // never waits on a FIFO
  if (fd < 0) return false;
  const bool refused = Held(fd, Marker(kRefusesShare, access));
  ::close(fd);
  return refused;
}

}  // namespace korla::kernel::files
