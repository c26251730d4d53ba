// The automation's requests between processes: an action on another
// program's window runs in that program, as the local action would.
#pragma once

#include "platform/user/user_types.h"
#include "platform/user/wire.h"

namespace korla::user {

void ServeAutomation(WireReader& in, WireWriter& out);

// Waits, as the automation's actions do, until a thread of this process has
// handled what was posted to it, or until `window` is gone.
bool SettleInputThread(DWORD threadId, HWND window);

}  // namespace korla::user
