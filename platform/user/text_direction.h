// WS_EX_RIGHT and WS_EX_RTLREADING as they take effect: Windows honours them
// only where the shell's language reads right to left, and ignores them
// elsewhere. (WS_EX_LAYOUTRTL, the mirroring of a window, works everywhere.)
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

struct TextDirection {
  bool right = false;       // the control's text (or a check box's box) goes to the right
  bool rtlReading = false;  // its text reads right to left (DT_RTLREADING)
};

// Whether the machine's user-interface language reads right to left.
bool ShellReadsRightToLeft();
TextDirection TextDirectionOf(HWND window);

}  // namespace korla::user
