// Hands a drawn page to the driver: the page image is copied onto the
// driver's surface through the hook it asks for (DrvCopyBits, else
// DrvBitBlt, else the engine), whole or band by band.
#pragma once

#include "platform/gdi/printer/graphics_driver.h"
#include "platform/gdi/surface.h"

namespace korla::gdi::printer {

// A white page image in the device's format (1, 4 or 8 bits with the device's
// palette, else 24 bits) of the device's page size; nullptr when it cannot be made.
std::shared_ptr<Surface> MakePageImage(const DeviceState& state);

// Starts a page: DrvStartPage unless the surface is banded (its bands start it then).
bool StartDriverPage(DeviceState& state);

// Sends the drawn page: DrvSendPage after the copy, or for a banded surface
// DrvStartBanding, the copy of each band and DrvNextBand until the driver ends the page.
bool SendDriverPage(DeviceState& state, Surface& page);

}  // namespace korla::gdi::printer
