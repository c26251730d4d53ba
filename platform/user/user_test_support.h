// A window class for tests that records the messages its windows receive.
#pragma once

#include <mutex>
#include <vector>

#include "platform/user/message.h"
#include "platform/user/window.h"

namespace korla::user::testing {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
};

// Registers the class "Recorder" once; its procedure records every message
// and answers WM_USER with wParam + lParam and the rest as DefWindowProcW.
LPCWSTR RecorderClass();
std::vector<Received> TakeReceived();
// The messages in `messages` that `window` received, in order.
std::vector<UINT> ReceivedOf(HWND window, const std::vector<UINT>& messages);

HWND MakeWindow(LPCWSTR title = u"", DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0);

// Destroys the calling thread's windows and drops what is left in its queue,
// so that the next test starts with none.
void DestroyThreadWindows();

}  // namespace korla::user::testing
