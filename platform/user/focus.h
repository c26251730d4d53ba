// Focus and activation, per thread as on Windows, and the machine's one
// foreground window.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// Under TableLock(): forgets a window that is being destroyed as the focus or
// active window of its thread.
void ForgetFocusLocked(HWND window, DWORD threadId);

// The focus window of a thread of this process.
HWND FocusOfThread(DWORD threadId);

}  // namespace korla::user
