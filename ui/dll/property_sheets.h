// The property sheets of the driver UI, shown by the common property-sheet
// host of the window system. Until that host is part of the platform, a
// request for a sheet answers -1 with ERROR_NOT_SUPPORTED.
#pragma once

#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"

namespace korla::ui {

LONG RunDocumentPropertySheet(PROPSHEETUI_INFO* info, LPARAM lParam);
LONG RunDevicePropertySheet(PROPSHEETUI_INFO* info, LPARAM lParam);

}  // namespace korla::ui
