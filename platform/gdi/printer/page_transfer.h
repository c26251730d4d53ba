// Hands a drawn page to the driver, whole or band by band: the page's
// recorded drawing calls are played onto the driver's surface or, for a
// driver that hooks no drawing, the page image GDI drew is copied onto it
// by the engine.
#pragma once

#include "platform/gdi/printer/driver_drawing.h"
#include "platform/gdi/printer/graphics_driver.h"
#include "platform/gdi/surface.h"

namespace korla::gdi::printer {

// Whether the driver's surface hooks drawing calls, so that the driver draws the page itself.
bool DriverDraws(const DeviceState& state);
// Whether the driver's surface takes the page band by band.
bool Banded(const DeviceState& state);

// A page image in the device's format (1, 4 or 8 bits with the device's
// palette, else 24 bits) of the device's page size, white for GDI to draw on;
// nullptr when it cannot be made. For a driver that draws the page itself
// only its format counts: its pixels are left as the system hands them out.
std::shared_ptr<Surface> MakePageImage(const DeviceState& state);

// Starts a page: DrvStartPage unless the surface is banded (its bands start it then).
bool StartDriverPage(DeviceState& state);

// Sends the drawn page: DrvSendPage after the drawing, or for a banded surface
// DrvStartBanding, the drawing of each band and DrvNextBand until the driver
// ends the page. `drawing` holds the page's calls; nullptr: the page image is copied.
bool SendDriverPage(DeviceState& state, Surface& page, const DriverDrawing* drawing);

}  // namespace korla::gdi::printer
