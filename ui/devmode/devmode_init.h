// Making and repairing the driver's settings record with the user's locale
// and the language of the driver user interface.
#pragma once

#include "platform/kernel/errors.h"
#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/driver_devmode.h"

// Letter for the countries that use it (and when the country cannot be read).
bool UsesA4Paper();

HRESULT InitPublicDevmode(DEVMODEW* devmode, LPCWSTR deviceName);
HRESULT InitPrivateDevmode(PrivateDevmode* priv);
INT InitDriverDevmode(DriverDevmode* record, LPCWSTR deviceName);
HRESULT ValidatePrivateDevmode(PrivateDevmode* priv);
