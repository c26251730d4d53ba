// The device interface path of the USB printer on a spooler port ("USB001"),
// which CreateFileW opens to talk to the printer directly.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

// True with the path of the first present USB printing interface whose port
// number names `portName` (case ignored); false with an empty path otherwise.
bool GetUsbDevicePath(LPCWSTR portName, WCHAR (&path)[MAX_PATH]);

}  // namespace korla::ui
