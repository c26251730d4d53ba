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
// Where a bitmap drawn at its own size lies in the item's rectangle.
enum class PicturePlace { kCentred, kTopLeft };
// Draws a bitmap at its own size in the item's rectangle.
void DrawItemBitmap(const DRAWITEMSTRUCT& item, HBITMAP bitmap, PicturePlace place = PicturePlace::kCentred);
// The same with bitmap `id` of the picture DLL; nothing for id 0 or a bitmap
// that does not load.
void DrawItemPicture(const DRAWITEMSTRUCT& item, const DriverUIData* data, WORD id,
                     PicturePlace place = PicturePlace::kCentred);

}  // namespace korla::ui
