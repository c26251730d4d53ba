// The common apply step of the driver's sheets: hands the settings of the UI
// data back to the caller of the property sheets.
#pragma once

#include "platform/win32.h"
#include "ui/dll/ui_data.h"

namespace korla::ui {

// `page` is the applying page, or null for the sheet's own steps; 0 without
// UI data, else 1.
LONG ApplySheetSettings(HWND page, DriverUIData* data);

}  // namespace korla::ui
