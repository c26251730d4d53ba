// Removal of the system's copies (oem*.inf) of the product's driver INFs.
#pragma once

#include "platform/win32.h"

namespace setup {

// Removes every oem*.inf of the INF folder that has, in section
// "DriverName", "DriverName.NTx86", "Printer" or "Printer.NTx86", the entry
// `key` with exactly the value `expected` (an empty expected value matches
// nothing): through SetupUninstallOEMInfW with force (setupapi.dll from
// System32), or on Windows 2000 by deleting it and its PNF. 3 when the
// folder holds no oem*.inf, else 0.
DWORD RemoveOemInfs(PCWSTR key, PCWSTR expected);

}  // namespace setup
