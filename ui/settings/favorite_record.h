// A favorite read from the settings file is outside input: it is taken only
// when it looks like the driver's own record, then repaired like a foreign
// DEVMODE and its texts terminated.
#pragma once

#include "ui/devmode/driver_devmode.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {

// Puts the stored favorite into `record` when its public part is 220 bytes
// with a private part of 4844 bytes signed "PRIV"; false (record untouched)
// otherwise.
bool TakeFavoriteRecord(const StoredSettings& stored, DriverDevmode* record);

}  // namespace korla::ui
