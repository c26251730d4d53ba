// What the printers folder offers on a printer beyond the spooler's
// functions: its "Printing Preferences" and "Printing Defaults", the
// driver's document sheet on the printer's defaults.
#pragma once

#include "platform/kernel/types.h"

namespace korla::spooler {

// The document sheet "<printer> Printing Preferences" on the user's own
// defaults (the printer's while the user has none); OK stores the result as
// the user's defaults (SetPrinter level 9), which the user's next documents
// start from. IDOK, IDCANCEL or -1 with the last error.
KORLA_EXPORT LONG ShowPrintingPreferences(HWND owner, HANDLE printer);

// The document sheet "<printer> Printing Defaults" on the printer's defaults
// for every user; OK stores them (SetPrinter level 8). The handle must have
// the right to administer the printer (else -1, ERROR_ACCESS_DENIED).
KORLA_EXPORT LONG ShowPrintingDefaults(HWND owner, HANDLE printer);

}  // namespace korla::spooler
