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
// Hides a tip on show and has its text asked for again, while the control
// it belongs to is enabled.
void RefreshToolTip(HWND dialog, HWND tip, int id);
// The height of an item of an owner-drawn list: twelve points, at least 16.
void MeasureChoiceItem(HWND dialog, MEASUREITEMSTRUCT& measure);
// Draws an item of an owner-drawn list: its text, or `replacement` when that
// is given and not empty, with `mark` at its left, scaled with the height.
void DrawChoiceItem(const DRAWITEMSTRUCT& item, HBITMAP mark, const WCHAR* replacement);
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
