// The keyboard state of the process: which keys are down, as seen by the
// messages taken from the queues.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// Called when a key message is taken from a queue.
void NoteKeyMessage(const MSG& message);

}  // namespace korla::user

WINAPI_EXPORT SHORT WINAPI GetKeyState(int key);
WINAPI_EXPORT SHORT WINAPI GetAsyncKeyState(int key);
