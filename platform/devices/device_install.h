// Installing a driver on a device as plug and play does: the driver of an
// OEM INF bound to the device node, then what the device's class installer
// adds (for printers, printer_class_installer.h).
#pragma once

#include <string_view>

#include "platform/kernel/types.h"

namespace korla::devices {

// `infPath` is the INF whose files the class installer takes (the source INF
// or its copy in the driver store). False when the driver cannot be bound.
KORLA_EXPORT bool InstallDeviceDriver(std::u16string_view instanceId, std::u16string_view oemInfName,
                                      std::u16string_view matchedId, std::u16string_view infPath);

// A present device flagged CONFIGFLAG_REINSTALL gets the driver of the first
// store package that names one of its ids; false when it is not flagged,
// absent, or no package names it.
KORLA_EXPORT bool ReinstallFlaggedDevice(std::u16string_view instanceId);

}  // namespace korla::devices
