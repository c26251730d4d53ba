// The watermark's miniature page in the owner-drawn preview controls of the
// watermark page and its editors: a grey-framed white page with the text in
// the grey of its darkness, or the bitmap made grey and blended.
#pragma once

#include "platform/win32.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// Draws the whole control off screen and copies it in one step; the record
// is a copy, whose Color the drawing makes grey.
void DrawWatermarkPreview(HWND control, SHORT orientation, WatermarkData record);
// Draws the watermark on a page rectangle of a device context.
void DrawWatermark(HDC dc, POINT margin, const RECT& page, WatermarkData& record);
// A font of `height` tenths of a point; style bits: 0 bold, 1 italic, 2
// underline, 3 strike-out. The caller deletes it.
HFONT CreateWatermarkFont(HDC dc, LPCWSTR face, int height, UINT style, int escapement);
// The bitmap of the record's file drawn on the page; false when none loaded.
bool DrawBitmapWatermark(HDC dc, const RECT& page, const WatermarkData& record);
// The same with a bitmap already loaded, which the caller keeps.
bool DrawWatermarkBitmap(HDC dc, const RECT& page, const WatermarkData& record, HBITMAP bitmap);

}  // namespace korla::ui
