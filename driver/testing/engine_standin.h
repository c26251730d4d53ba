// A stand-in for the spooler calls and the palettes of the engine the
// renderer uses, for tests that drive its hooks directly on a device of the
// real engine: a printer that keeps what is written and can refuse, and
// palettes that can fail and are counted.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "driver/engine_interface.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::render::testing {

struct EngineStandIn {
  std::vector<std::uint8_t> printed;   // everything the printer accepted
  int writeCalls = 0;
  int refuseWrites = 0;                // the next calls refused with nothing written
  bool failPalette = false;
  int livePalettes = 0;
  std::vector<ULONG> paletteColours;   // of the last palette made
  std::optional<DriverDevmode> printerDefault;  // what DocumentPropertiesW gives; none: it fails
};

// Fresh state for each test.
EngineStandIn& Engine();
void ResetEngine();

}  // namespace korla::render::testing
