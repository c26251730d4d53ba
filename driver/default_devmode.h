// The printer's default DEVMODE, for a device context made without one.
#pragma once

#include <optional>

#include "driver/engine_interface.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::render {

// Asks the spooler for the printer's default DEVMODE (its driver's no-dialog
// answer) and takes it as TakeDevmode does; nothing when it cannot be had.
std::optional<DriverDevmode> GetDefaultDevmode(HANDLE printer);

}  // namespace korla::render
