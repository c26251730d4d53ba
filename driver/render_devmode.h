// The DEVMODE a job prints with. It comes from an application (through GDI)
// or from the spooler and may be short or carry another driver's private
// block, so it is read only as far as its sizes say, and its private block
// only when it carries this driver's signature.
#pragma once

#include "ui/devmode/driver_devmode.h"

namespace korla::render {

// The whole record the renderer reads: the public part as far as `dm` holds
// it, over the defaults; the private block when `dm` carries one of this
// driver's, else the defaults. The renderer's repairs are applied and written
// back into `dm`, within its bounds.
DriverDevmode TakeDevmode(DEVMODEW& dm);

// The renderer's own repairs of the values it depends on.
void ValidateDevmodeForRender(DriverDevmode& record);

}  // namespace korla::render
