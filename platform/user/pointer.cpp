#include "platform/user/pointer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/gdi/dc.h"
#include "platform/kernel/machine.h"
#include "platform/user/mouse.h"

namespace korla::user {
namespace {

// The state of a machine whose pointer never moved: in the middle of the
// screen, showing the arrow.
PointerState Initial() {
  PointerState state;
  state.position = POINT{gdi::kScreenWidth / 2, gdi::kScreenHeight / 2};
  state.cursor = LoadCursorW(nullptr, IDC_ARROW);
  return state;
}

// The state file, open and locked for the life of the object.
class LockedFile {
 public:
  explicit LockedFile(int operation) {
    auto dir = machine::RuntimeDir() / "user";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    fd_ = ::open((dir / "pointer").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) ::flock(fd_, operation);
  }
  ~LockedFile() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  PointerState Read() const {
    PointerState state;
    if (fd_ < 0 || ::pread(fd_, &state, sizeof state, 0) != sizeof state) return Initial();
    return state;
  }
  void Write(const PointerState& state) const {
    if (fd_ < 0) return;
    [[maybe_unused]] auto ignored = ::pwrite(fd_, &state, sizeof state, 0);
  }

 private:
  int fd_ = -1;
};

}  // namespace

PointerState ReadPointer() { return LockedFile(LOCK_SH).Read(); }

PointerState ChangePointer(const std::function<void(PointerState&)>& change) {
  LockedFile file(LOCK_EX);
  PointerState before = file.Read();
  PointerState state = before;
  change(state);
  if (std::memcmp(&before, &state, sizeof state) != 0) file.Write(state);
  return state;
}

}  // namespace korla::user

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *point = korla::user::ReadPointer().position;
  return TRUE;
}
