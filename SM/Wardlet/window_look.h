// How the monitor window and its address box look and move: a bitmap of the
// language module stretched over the client area, controls drawn
// transparently in black, and a body that drags the window like a caption.
#pragma once

#include "platform/mfc/mfc.h"

namespace korla::wardlet {

// Draws bitmap `id` over the whole client area; FALSE when it can't be loaded.
BOOL StretchBackground(CWnd& window, CDC* dc, UINT id);
// Transparent background mode and black text on the control's DC.
void TransparentControlColors(CDC* dc);
// HTCAPTION where the default answer is the client area.
LRESULT DragByBody(LRESULT defaultHit);

}  // namespace korla::wardlet
