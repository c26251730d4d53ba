// What the install and the removal decide alike by the configured model and
// the system's version.
#pragma once

#include "platform/win32.h"

namespace setup {

// Whether the configuration's model is a multifunction one (MultiFunc/Type "1").
bool IsMultiFunctionModel();

// Ids 7-10, 12 and 14 take the earlier road, every other (0 too) the Windows
// 7 road, which installs driver packages.
bool IsWindows7Road(UINT osId);
// Whether the full removal runs its DIFx driver-package step: on every id but
// 7-10 and 12-14. Server 2008 R2 (13) installs packages all the same; the
// OEM INF removal that follows takes them from the store on every system.
bool RemovesDriverPackagesByDifx(UINT osId);
// Whether this system takes the Windows 7 road.
bool IsWindows7OrLater();

}  // namespace setup
