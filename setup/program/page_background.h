// A page's background bitmap stretched over its whole client area.
#pragma once

#include "platform/mfc/mfc.h"

namespace setup {

void StretchPageBackground(CWnd& page, CDC* dc, HBITMAP background);

}  // namespace setup
