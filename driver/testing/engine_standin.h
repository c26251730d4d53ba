// A stand-in for the graphics engine and the spooler calls the renderer
// makes, for tests that drive the driver's hooks directly: surfaces over
// plain memory, and a printer that keeps what is written and can refuse.
//
// Its engine device handle is the device state itself: a surface associated
// with device `hdev` gets dhpdev = hdev, as GDI gives a surface the state of
// its device.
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
  bool aborted = false;                // EngCheckAbort's answer
  bool failPalette = false;
  int liveSurfaces = 0;
  int livePalettes = 0;
  std::vector<ULONG> paletteColours;   // of the last palette made
  std::optional<DriverDevmode> printerDefault;  // what DocumentPropertiesW gives; none: it fails
};

// Fresh state for each test.
EngineStandIn& Engine();
void ResetEngine();

}  // namespace korla::render::testing
