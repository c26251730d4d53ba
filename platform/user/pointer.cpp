/*
 * Keeps the machine's pointer state as the raw bytes of one PointerState at the start of a file in
 * the runtime folder, read and written under the file's lock. ReadPointer only reads an existing
 * file; ChangePointer reads, lets the callback change a copy and writes it back only when some
 * byte differs. A missing or short file reads as the initial state, so the file need not exist
 * until the first change.
 */
#include "platform/user/pointer.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/gdi/dc.h"
#include "platform/kernel/locked_file.h"
#include "platform/kernel/machine.h"
#include "platform/user/mouse.h"

namespace korla::user {
namespace {

// The state of a machine whose pointer never moved: in the middle of the
// screen, showing the arrow.
PointerState Initial() {
  PointerState state;
  // The middle of the screen: for a 640-pixel width, x is 320.
  state.position = POINT{gdi::kScreenWidth / 2, gdi::kScreenHeight / 2};
  state.cursor = LoadCursorW(nullptr, IDC_ARROW);
  return state;
}

// The state file, made by the first change.
std::filesystem::path StateFile() { return machine::RuntimeDir() / "user" / "pointer"; }

PointerState Read(const kernel::LockedFile& file) {
  PointerState state;
  // Anything but a full read, including a file not yet made, gives the initial state.
  if (!file.ok() || ::pread(file.fd(), &state, sizeof state, 0) != sizeof state) return Initial();
  return state;
}

}  // namespace

PointerState ReadPointer() { return Read(kernel::LockedFile(StateFile(), kernel::LockedFile::Access::kReadExisting)); }

PointerState ChangePointer(const std::function<void(PointerState&)>& change) {
  kernel::LockedFile file(StateFile(), kernel::LockedFile::Access::kChange);
  PointerState before = Read(file);
  PointerState state = before;
  change(state);
  // Written only when the callback changed some byte, so a call that changes nothing leaves the
  // file as it was; the write's result is not checked.
  if (file.ok() && std::memcmp(&before, &state, sizeof state) != 0) {
    [[maybe_unused]] auto written = ::pwrite(file.fd(), &state, sizeof state, 0);
  }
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
