// A window class for tests that records the messages its windows receive,
// and a thread for windows that a test drives from its own thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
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

// A thread that makes windows and runs their message loop, as a program's
// interface thread does while the test moves the mouse; it destroys its
// windows when it ends.
class InterfaceThread {
 public:
  explicit InterfaceThread(std::function<void()> make);
  ~InterfaceThread();
  InterfaceThread(const InterfaceThread&) = delete;
  InterfaceThread& operator=(const InterfaceThread&) = delete;

 private:
  std::atomic<bool> ready_{false};
  DWORD threadId_ = 0;
  std::thread thread_;
};

}  // namespace korla::user::testing
