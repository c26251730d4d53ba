// The desktop settings every process of the machine shares. The minimise and
// restore animation is kept where Windows keeps it, the user's WindowMetrics
// key in the registry. The work area lasts only a session on Windows (a
// restart gives it back to the taskbar): it lives in the machine's runtime
// folder, and is the screen less a taskbar at its bottom until someone sets it.
#pragma once

#include <filesystem>
#include <initializer_list>

#include "platform/user/user_types.h"

namespace korla::user::desktop {

// The height of the taskbar the work area leaves room for at first.
inline constexpr LONG kTaskbarThickness = 30;

// Writes a settings file of the runtime folder, a line of numbers, whole and
// renames it into place, so that no process reads half of it.
KORLA_EXPORT void WriteSettingsLine(const std::filesystem::path& file, std::initializer_list<LONG> numbers);

KORLA_EXPORT RECT Screen();
RECT WorkArea();
void SetWorkArea(const RECT& area);

bool MinimizeAnimation();
bool SetMinimizeAnimation(bool on);

}  // namespace korla::user::desktop
