#include "platform/user/user_test_support.h"

#include <algorithm>

namespace korla::user::testing {
namespace {

std::mutex& ReceivedLock() {
  static std::mutex lock;
  return lock;
}

std::vector<Received>& AllReceived() {
  static std::vector<Received> received;
  return received;
}

LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard guard(ReceivedLock());
    AllReceived().push_back(Received{window, message, wParam, lParam, GetCurrentThreadId()});
  }
  if (message == WM_USER) return static_cast<LRESULT>(wParam) + lParam;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

LPCWSTR RecorderClass() {
  static bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    info.lpfnWndProc = RecorderProc;
    info.cbWndExtra = 16;
    info.lpszClassName = u"Recorder";
    return RegisterClassExW(&info) != 0;
  }();
  return registered ? u"Recorder" : nullptr;
}

std::vector<Received> TakeReceived() {
  std::lock_guard guard(ReceivedLock());
  return std::exchange(AllReceived(), {});
}

std::vector<UINT> ReceivedOf(HWND window, const std::vector<UINT>& messages) {
  std::vector<UINT> result;
  for (const auto& r : TakeReceived())
    if (r.window == window && std::find(messages.begin(), messages.end(), r.message) != messages.end())
      result.push_back(r.message);
  return result;
}

std::vector<Received> TakeReceivedOf(HWND window, UINT message) {
  std::vector<Received> result;
  for (const auto& r : TakeReceived())
    if (r.window == window && r.message == message) result.push_back(r);
  return result;
}

HWND MakeWindow(LPCWSTR title, DWORD style, HWND parent, int id) {
  return CreateWindowExW(0, RecorderClass(), title, style, 10, 20, 300, 200, parent,
                         reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
}

void DestroyThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(
      GetCurrentThreadId(), [](HWND w, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(w); return TRUE; },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND w : windows) DestroyWindow(w);
  MSG drained;
  while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void PumpWhile(const std::function<void()>& person) {
  DWORD self = GetCurrentThreadId();
  std::thread other([&] {
    person();
    PostThreadMessageW(self, WM_QUIT, 0, 0);
  });
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  other.join();
}

InterfaceThread::InterfaceThread(std::function<void()> make) {
  thread_ = std::thread([this, make = std::move(make)] {
    make();
    threadId_ = GetCurrentThreadId();
    ready_ = true;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    DestroyThreadWindows();
  });
  while (!ready_) std::this_thread::yield();
}

InterfaceThread::~InterfaceThread() {
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

void PersonTest::TearDown() { WaitForPerson(); }

void PersonTest::Person(std::function<void()> steps) {
  WaitForPerson();
  person_ = std::thread(std::move(steps));
}

void PersonTest::WaitForPerson() {
  if (person_.joinable()) person_.join();
}

}  // namespace korla::user::testing
