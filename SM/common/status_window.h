// What the windows of the status programs share in looks and handling: the
// bitmap stretched over the background, text drawn over it without a
// background of its own, and the body that drags the window.
#pragma once

#include "platform/win32.h"

namespace korla::sm {

// Stretches bitmap `id` of the resource module over the window's client
// area; false when the module lacks it.
bool PaintBackgroundBitmap(HWND window, HDC dc, UINT id);
// Black text that lets the background show.
void UseTransparentText(HDC dc);
// A hit-test answer with the client area turned into the caption.
inline LRESULT DragByBody(LRESULT hit) { return hit == HTCLIENT ? HTCAPTION : hit; }

}  // namespace korla::sm
