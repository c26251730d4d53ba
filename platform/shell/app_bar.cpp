#include "platform/shell/app_bar.h"

#include <filesystem>
#include <sstream>

#include "platform/kernel/bounded_file.h"
#include "platform/kernel/machine.h"
#include "platform/user/desktop_settings.h"
#include "platform/user/metrics.h"
#include "platform/user/system_parameters.h"

namespace korla::shell {
namespace {

struct Taskbar {
  UINT edge = ABE_BOTTOM;
  LONG thickness = user::desktop::kTaskbarThickness;
};

// One line: edge and thickness.
std::filesystem::path TaskbarFile() { return machine::RuntimeDir() / "shell" / "taskbar"; }

// Whether a taskbar lies along an edge of the screen and leaves some of it.
bool Fits(const Taskbar& t) {
  const RECT screen = user::desktop::Screen();
  const LONG room = (t.edge == ABE_LEFT || t.edge == ABE_RIGHT) ? screen.right - screen.left : screen.bottom - screen.top;
  return t.edge <= ABE_BOTTOM && t.thickness > 0 && t.thickness < room;
}

// The stored taskbar; the default one for a line that is damaged or does not fit the screen.
Taskbar ReadTaskbar() {
  constexpr std::size_t kMaxLineBytes = 64;
  std::istringstream in(kernel::ReadBoundedFile(TaskbarFile(), kMaxLineBytes).value_or(""));
  Taskbar stored;
  if (in >> stored.edge >> stored.thickness && Fits(stored)) return stored;
  return Taskbar{};
}

// The taskbar's strip of the screen and the rest of it.
RECT Strip(const Taskbar& t) {
  RECT s = user::desktop::Screen();
  switch (t.edge) {
    case ABE_LEFT: return RECT{s.left, s.top, s.left + t.thickness, s.bottom};
    case ABE_TOP: return RECT{s.left, s.top, s.right, s.top + t.thickness};
    case ABE_RIGHT: return RECT{s.right - t.thickness, s.top, s.right, s.bottom};
    default: return RECT{s.left, s.bottom - t.thickness, s.right, s.bottom};
  }
}

RECT Rest(const Taskbar& t) {
  RECT s = user::desktop::Screen();
  switch (t.edge) {
    case ABE_LEFT: s.left += t.thickness; break;
    case ABE_TOP: s.top += t.thickness; break;
    case ABE_RIGHT: s.right -= t.thickness; break;
    default: s.bottom -= t.thickness; break;
  }
  return s;
}

}  // namespace

bool MoveTaskbar(UINT edge, LONG thickness) {
  if (!Fits(Taskbar{edge, thickness})) return false;
  user::desktop::WriteSettingsLine(TaskbarFile(), {static_cast<LONG>(edge), thickness});
  RECT area = Rest(Taskbar{edge, thickness});
  return SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, SPIF_SENDCHANGE) != FALSE;
}

}  // namespace korla::shell

UINT_PTR WINAPI SHAppBarMessage(DWORD message, PAPPBARDATA data) {
  if (message != ABM_GETTASKBARPOS || !data || data->cbSize != sizeof(APPBARDATA)) return FALSE;
  auto taskbar = korla::shell::ReadTaskbar();
  data->uEdge = taskbar.edge;
  data->rc = korla::shell::Strip(taskbar);
  return TRUE;
}
