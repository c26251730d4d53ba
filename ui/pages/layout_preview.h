// The layout page's preview: which picture of the picture DLL shows a
// layout, and how the zoom draws it.
#pragma once

#include "platform/win32.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// The bitmap id of the preview of these settings; 0 when there is none.
WORD ChooseLayoutPreview(const DEVMODEW& pub, const PrivateDevmode& priv);

// Draws the bitmap at its own size at `origin`: unchanged at zoom 100, else
// its content shrunk or grown by the zoom inside its full-size outline.
void DrawZoomedPreview(HDC dc, POINT origin, HBITMAP bitmap, int zoom);

}  // namespace korla::ui
