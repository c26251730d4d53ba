// The language resource DLL of the driver user interface: loaded for one UI
// data object, or once for the whole process by the first property sheet or
// job check that needs it.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

// Loads the chosen language DLL from this module's folder; 0 or the load error.
DWORD LoadLanguageDll(HMODULE* module);

// The process-wide language DLL, or null before a property sheet or job
// check loaded it.
HMODULE ProcessLanguageDll();
// Loads the process-wide language DLL when it is not loaded yet; null when it cannot be.
HMODULE EnsureProcessLanguageDll();
void ReleaseProcessLanguageDll();

}  // namespace korla::ui
