// Pictures and tips of the driver's pages: warning icons with a tool tip
// whose text the page supplies, and bitmaps drawn into owner-drawn controls.
#pragma once

#include "platform/win32.h"
#include "ui/dll/ui_data.h"

namespace korla::ui {

// Sets icon 1077 of the picture DLL into a static control and hides it.
void PrepareWarningIcon(HWND dialog, int id, const DriverUIData* data);
// A tool tip on the control whose text the dialog gives on TTN_GETDISPINFOW.
HWND AddToolTip(HWND dialog, int id, const DriverUIData* data);
// Stretches the whole bitmap into the rectangle.
int DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& rect);
// Draws a bitmap at its own size centred in the item's rectangle.
void DrawCentredBitmap(const DRAWITEMSTRUCT& item, HBITMAP bitmap);
// Draws bitmap `id` of the picture DLL centred in the item; nothing for id 0
// or a bitmap that does not load.
void DrawCentredPicture(const DRAWITEMSTRUCT& item, const DriverUIData* data, WORD id);

}  // namespace korla::ui
