// Cursors: the system's shared cursors, the cursor each thread has set and
// whether it shows. The pointer shows the cursor of the thread whose window
// it is over.
#pragma once

#include "platform/user/pointer.h"
#include "platform/user/user_types.h"

namespace korla::user {

struct ThreadCursor {
  bool chosen = false;  // the thread has set a cursor (perhaps none)
  HCURSOR cursor = nullptr;
  int showCount = 0;         // ShowCursor's counter: shown while >= 0
};

ThreadCursor CursorOfThread(DWORD threadId);

// The pointer over a window of a thread whose state is `cursor` shows the
// cursor the thread chose (it keeps the one before until the thread chooses),
// hidden while the thread's counter is below zero.
void ShowThreadCursor(PointerState& pointer, const ThreadCursor& cursor);

}  // namespace korla::user
