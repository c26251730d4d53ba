#include "platform/shell/notify_icon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdi/icons.h"
#include "platform/kernel/machine.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/message.h"
#include "platform/user/metrics.h"
#include "platform/user/mouse.h"
#include "platform/user/window.h"

namespace korla::shell {
namespace {

class NotifyIconTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, u"Static", u"Monitor", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }
  NOTIFYICONDATAW Data(UINT flags) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = 1;
    data.uFlags = flags;
    data.uCallbackMessage = WM_APP + 1;
    data.hIcon = reinterpret_cast<HICON>(1);
    std::u16string_view tip = u"Printer ready";
    std::copy(tip.begin(), tip.end(), data.szTip);
    return data;
  }
  HWND window_ = nullptr;
};

TEST_F(NotifyIconTest, IconsAreAddedChangedAndRemovedOnceEach) {
  auto data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "one icon per window and id";
  auto icons = TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].window, window_);
  EXPECT_EQ(icons[0].callbackMessage, static_cast<UINT>(WM_APP + 1));
  EXPECT_EQ(icons[0].tip, u"Printer ready");

  std::u16string_view busy = u"Printing\nnow";
  std::fill(std::begin(data.szTip), std::end(data.szTip), u'\0');
  std::copy(busy.begin(), busy.end(), data.szTip);
  data.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_EQ(TrayIcons()[0].tip, u"Printing now");

  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_TRUE(TrayIcons().empty());
  data.hWnd = reinterpret_cast<HWND>(0x12345678);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
}

TEST_F(NotifyIconTest, ARestartedTaskbarForgetsItsIconsAndSaysSo) {
  auto data = Data(NIF_MESSAGE | NIF_ICON);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  RestartTaskbar();
  EXPECT_TRUE(TrayIcons().empty());
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, window_, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, RegisterWindowMessageW(u"TaskbarCreated"));
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data)) << "the program adds its icon again";
}

// The tray file lives in the machine's runtime folder, where any program of
// the user can write: a damaged line is passed over, the good ones kept.
TEST_F(NotifyIconTest, DamagedLinesOfTheTrayFileArePassedOver) {
  auto data = Data(NIF_MESSAGE | NIF_TIP);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  const auto file = machine::RuntimeDir() / "shell" / "tray";
  const std::string window = std::to_string(reinterpret_cast<std::uintptr_t>(window_));
  {
    std::ofstream out(file, std::ios::app);
    for (const char* rest : {" 2 1025 1 0 1 1 zzzzzzzz bad pixel", " 3 1025 1 0 2 2 ff000000 too few pixels",
                             " 4 1025 1 0 99999 99999 - too large", " 5 x", " 6 1025 1 0 -1 1 - negative"})
      out << window << rest << "\n";
  }
  std::vector<TrayIcon> icons;
  ASSERT_NO_THROW(icons = TrayIcons());
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].id, 1u);
  EXPECT_EQ(icons[0].tip, u"Printer ready");
}

TEST_F(NotifyIconTest, TheTrayKeepsItsOwnCopyOfTheIcon) {
  // As a program changes its icon: loads it, hands it over, destroys its handle.
  auto show = [&](DWORD message, LPCWSTR which) {
    auto data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    data.hIcon = static_cast<HICON>(LoadImageW(nullptr, which, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    EXPECT_TRUE(Shell_NotifyIconW(message, &data));
    EXPECT_TRUE(DestroyIcon(data.hIcon));
    EXPECT_FALSE(gdi::PixelsOfIcon(data.hIcon)) << "the caller's handle is gone";
  };
  auto pixelsOf = [](LPCWSTR which) { return gdi::PixelsOfIcon(LoadIconW(nullptr, which)).value(); };
  show(NIM_ADD, IDI_WARNING);
  auto icons = TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_TRUE(icons[0].hasIcon);
  EXPECT_EQ(icons[0].picture.width, 32);
  EXPECT_TRUE(icons[0].picture == pixelsOf(IDI_WARNING));
  show(NIM_MODIFY, IDI_ERROR);
  EXPECT_TRUE(TrayIcons()[0].picture == pixelsOf(IDI_ERROR));
  EXPECT_FALSE(TrayIcons()[0].picture == pixelsOf(IDI_WARNING));

  auto tipOnly = Data(NIF_TIP);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &tipOnly));
  EXPECT_TRUE(TrayIcons()[0].picture == pixelsOf(IDI_ERROR)) << "a change without NIF_ICON keeps the icon";
}

// What the tray's callback told the program's window: the mouse messages, in order.
std::mutex heardLock;
std::vector<std::pair<WPARAM, LPARAM>> heard;
LRESULT CALLBACK MonitorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 1) {
    std::lock_guard guard(heardLock);
    heard.emplace_back(wParam, lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(NotifyIconTest, AClickOnAnIconReachesItsWindowAsTheCallbackMessageReportsIt) {
  WNDCLASSW kind{};
  kind.lpfnWndProc = MonitorProc;
  kind.lpszClassName = u"TrayMonitor";
  RegisterClassW(&kind);
  // The program's window runs in a thread of its own, as its interface would.
  std::atomic<HWND> monitor{nullptr};
  std::thread program([&] {
    HWND window = CreateWindowExW(0, u"TrayMonitor", u"Monitor", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto hidden = Data(NIF_MESSAGE | NIF_STATE);  // takes no place in the tray
    hidden.hWnd = window;
    hidden.uID = 6;
    hidden.dwState = hidden.dwStateMask = NIS_HIDDEN;
    Shell_NotifyIconW(NIM_ADD, &hidden);
    auto data = Data(NIF_MESSAGE | NIF_TIP);
    data.hWnd = window;
    data.uID = 7;
    Shell_NotifyIconW(NIM_ADD, &data);
    monitor = window;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
  });
  while (!monitor) std::this_thread::yield();
  using Heard = std::vector<std::pair<WPARAM, LPARAM>>;
  struct Case {
    TrayClick click;
    std::vector<LPARAM> messages;
  } cases[] = {
      {TrayClick::kLeft, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {TrayClick::kRight, {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}},
      {TrayClick::kDouble, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard guard(heardLock);
      heard.clear();
    }
    EXPECT_TRUE(ClickTrayIcon(monitor, 7, c.click));
    Heard expected;
    for (LPARAM m : c.messages) expected.emplace_back(7, m);
    std::lock_guard guard(heardLock);
    EXPECT_EQ(heard, expected) << static_cast<int>(c.click);
  }
  POINT pointer{};
  GetCursorPos(&pointer);
  EXPECT_GT(pointer.y, GetSystemMetrics(SM_CYSCREEN) - 30) << "the pointer is on the tray, where the program shows its menu";
  EXPECT_GT(pointer.x, GetSystemMetrics(SM_CXSCREEN) - 22) << "on the first place, as the tray's picture shows the icon";

  EXPECT_FALSE(ClickTrayIcon(monitor, 8, TrayClick::kLeft)) << "no such icon";
  auto hide = Data(NIF_STATE);
  hide.hWnd = monitor;
  hide.uID = 7;
  hide.dwState = hide.dwStateMask = NIS_HIDDEN;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &hide));
  EXPECT_FALSE(ClickTrayIcon(monitor, 7, TrayClick::kLeft)) << "a hidden icon is not there to click";
  auto silent = Data(NIF_TIP);  // an icon that asked for no callback message
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &silent));
  EXPECT_FALSE(ClickTrayIcon(window_, 1, TrayClick::kLeft));
  PostMessageW(monitor, WM_QUIT, 0, 0);
  program.join();
}

// The tray file is the machine's, which any of its processes may have
// written: a tray holds at most 256 icons, however many lines it has, and
// takes no more.
TEST_F(NotifyIconTest, TheTrayHoldsAtMostItsIconsWhateverItsFileSays) {
  {
    const auto file = machine::RuntimeDir() / "shell" / "tray";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream tray(file, std::ios::trunc);
    for (int id = 1; id <= 300; ++id) tray << reinterpret_cast<std::uintptr_t>(window_) << ' ' << id << " 0 0 0 0 0 - tip\n";
  }
  EXPECT_EQ(TrayIcons().size(), 256u);
  auto data = Data(NIF_TIP);
  data.uID = 301;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  data.uID = 200;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  data.uID = 301;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data)) << "a place was freed";
}

}  // namespace
}  // namespace korla::shell
