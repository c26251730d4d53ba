// The head of a modal loop (a dialog's, a tracked menu's, a window's that
// holds the mouse): the loop ends on WM_QUIT, which is posted again for the
// loop outside.
#pragma once

#include "platform/kernel/types.h"
#include "platform/user/user_types.h"

namespace korla::user {

// Waits for this thread's next message; false when the modal loop is to end:
// WM_QUIT came (and is posted again) or GetMessageW failed.
KORLA_EXPORT bool NextModalMessage(MSG& message);

}  // namespace korla::user
