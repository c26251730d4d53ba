// What GDI is told about the device: GDIINFO from the page setup, DEVINFO
// with the grey palette. The job is scaled through the logical resolution:
// at 50 % the application sees the same paper at 300 dpi.
#pragma once

#include "driver/engine_interface.h"
#include "driver/page_setup.h"

namespace korla::render {

// The logical resolution GDI is told. The private zoom sizes the raster; a
// dmScale holding the same percentage is that same setting and is not applied again.
ULONG LogicalDpi(const PageSetup& setup);

GDIINFO MakeGdiInfo(const PageSetup& setup);
DEVINFO MakeDevInfo(HPALETTE palette);

// The 256-grey indexed palette: entry i is grey i.
HPALETTE CreateGreyPalette();

}  // namespace korla::render
