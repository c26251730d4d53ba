// Driver DEVMODEs for tests: the driver's defaults on A4, changed by the test.
#pragma once

#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::render::testing {

inline DriverDevmode DefaultDevmode() {
  DriverDevmode record{};
  ui::FillPublicDefaults(record.Public, u"Test Printer", true);
  ui::FillPrivateDefaults(record.Private, u"Default", ui::NoWatermarkEntry());
  return record;
}

}  // namespace korla::render::testing
