// What setup's frames and pages draw themselves: a page's background
// bitmap stretched over its client area, a minimised frame's icon.
#pragma once

#include "platform/mfc/mfc.h"

namespace setup {

void StretchPageBackground(CWnd& page, CDC* dc, HBITMAP background);
// A minimised frame's painting: its icon centred; false when not minimised.
bool PaintMinimisedIcon(CDialog& frame, HICON icon);

}  // namespace setup
