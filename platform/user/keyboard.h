// The keyboard state of the process: which keys are down, as seen by the
// messages taken from the queues.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// Called when a key message is taken from a queue.
void NoteKeyMessage(const MSG& message);

// What TranslateMessage posts beside F1's key-down (WM_KEYF1): DefWindowProcW
// answers it by asking for help with WM_HELP.
inline constexpr UINT kKeyF1Message = 0x004D;

}  // namespace korla::user

WINAPI_EXPORT SHORT WINAPI GetKeyState(int key);
WINAPI_EXPORT SHORT WINAPI GetAsyncKeyState(int key);
