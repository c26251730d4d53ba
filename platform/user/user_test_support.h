// A window class for tests that records the messages its windows receive,
// a thread for windows that a test drives from its own thread, and a person
// who drives from another thread what the test's thread runs.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testing/temp_machine.h"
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
// The `message`s that `window` received, in order.
std::vector<Received> TakeReceivedOf(HWND window, UINT message);

HWND MakeWindow(LPCWSTR title = u"", DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0);

// Runs `person` on another thread while this one dispatches messages, until
// the person is done, also when one of its assertions ends it early.
void PumpWhile(const std::function<void()>& person);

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
  DWORD threadId() const { return threadId_; }
  InterfaceThread& operator=(const InterfaceThread&) = delete;

 private:
  std::atomic<bool> ready_{false};
  DWORD threadId_ = 0;
  std::thread thread_;
};

// A test whose person acts, from another thread, on the dialogs and windows
// the test's own thread runs.
class PersonTest : public korla::testing::MachineTest {
 protected:
  void TearDown() override;
  // Starts the steps of a person, after the previous person is done.
  void Person(std::function<void()> steps);
  void WaitForPerson();

 private:
  std::thread person_;
};

}  // namespace korla::user::testing
