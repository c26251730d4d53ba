// Windows of another program: found, sent to, posted to and driven.
#include <gtest/gtest.h>

#include "platform/kernel/memory.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/clipboard.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/peer_program_test.h"
#include "platform/user/system_parameters.h"
#include "platform/user/mouse.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

ULONG_PTR Property(HWND window, LPCWSTR name) { return reinterpret_cast<ULONG_PTR>(GetPropW(window, name)); }

using ProcessWindowsTest = PeerProgramTest;

TEST_F(ProcessWindowsTest, AnotherProgramsWindowIsFoundSentToAndRead) {
  int pid = korla::testing::Spawn({USER_TEST_PEER});
  ASSERT_GT(pid, 0);
  HWND peer = automation::WaitForWindow(u"KORLAPEER", u"peer window");
  ASSERT_NE(peer, nullptr);
  DWORD owner = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer, &owner), 0u);
  EXPECT_EQ(owner, static_cast<DWORD>(pid));

  EXPECT_EQ(Property(peer, u"Answer"), 42u);
  EXPECT_EQ(SendMessageW(peer, WM_USER, 2, 3), 5);
  EXPECT_TRUE(PostMessageW(peer, WM_USER + 1, 0, 0));
  EXPECT_TRUE(automation::WaitFor([&] { return Property(peer, u"Posts") == 1; }));

  UINT taskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");
  EXPECT_EQ(Property(peer, u"Taskbar"), taskbarCreated) << "one number in both processes";
  EXPECT_TRUE(PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0));
  EXPECT_TRUE(automation::WaitFor([&] { return Property(peer, u"TaskbarSeen") == 1; }));

  EXPECT_TRUE(SetWindowTextW(peer, u"Renamed"));
  WCHAR text[32];
  EXPECT_EQ(GetWindowTextW(peer, text, 32), 7);
  EXPECT_EQ(std::u16string(text), u"Renamed");
  EXPECT_EQ(FindWindowW(u"KorlaPeer", u"renamed"), peer);

  EXPECT_TRUE(SetWindowPos(peer, HWND_TOP, 5, 6, 100, 50, SWP_NOACTIVATE));
  EXPECT_TRUE(SetForegroundWindow(peer));
  EXPECT_EQ(GetForegroundWindow(), peer);
  EXPECT_TRUE(ShowWindow(peer, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(peer));
  ShowWindow(peer, SW_SHOWNA);

  DWORD_PTR result = 0;
  EXPECT_EQ(SendMessageTimeoutW(peer, WM_USER + 3, 1000, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_TRUE(SendMessageTimeoutW(peer, WM_USER, 1, 1, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 2u);

  EXPECT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
  EXPECT_EQ(korla::testing::Wait(pid), 7);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(peer, WM_USER, 1, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(IsWindow(peer));
  EXPECT_FALSE(PostMessageW(peer, WM_USER, 0, 0));
}

TEST_F(ProcessWindowsTest, AChangedSettingIsAnnouncedToTheWindowsOfAnotherProgram) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  RECT area{40, 0, 1920, 1050};
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, SPIF_SENDCHANGE));
  // The announcement is sent: it has been handled when the call returns.
  EXPECT_EQ(Property(peer, u"SettingChange"), static_cast<ULONG_PTR>(SPI_SETWORKAREA));
  EXPECT_EQ(Property(peer, u"Section"), 0u);
  EXPECT_EQ(Property(peer, u"WorkAreaLeft"), 40u) << "the other program reads the new work area";

  ANIMATIONINFO animation{sizeof animation, 0};
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETANIMATION, sizeof animation, &animation, SPIF_SENDCHANGE));
  EXPECT_EQ(Property(peer, u"SettingChange"), static_cast<ULONG_PTR>(SPI_SETANIMATION));
  EXPECT_EQ(Property(peer, u"Section"), 1u) << "the section's name travels with the message";

  ClosePeer(peer);
}

TEST_F(ProcessWindowsTest, AProgramBlockedInAModalDialogIsDrivenFromAnother) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  EXPECT_TRUE(PostMessageW(peer, WM_USER + 2, 0, 0));
  HWND box = automation::WaitForWindow(WC_DIALOG, u"Peer Box");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(IsWindowEnabled(peer)) << "the box's owner is disabled";

  EXPECT_TRUE(PostMessageW(peer, WM_USER + 1, 0, 0));
  EXPECT_TRUE(automation::WaitFor([&] { return Property(peer, u"Posts") == 1; }))
      << "the modal loop still dispatches posted messages";

  bool listed = false;
  for (const auto& window : automation::ListWindows())
    listed |= window.handle == box && window.processId == static_cast<DWORD>(pid_) && window.className == u"#32770";
  EXPECT_TRUE(listed);
  auto content = automation::ReadMessageBox(box);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->text, u"Blocked");
  EXPECT_EQ(content->caption, u"Peer Box");
  EXPECT_EQ(content->flags, static_cast<UINT>(MB_OKCANCEL));
  auto controls = automation::ReadControls(box);
  EXPECT_EQ(controls.size(), 3u);
  EXPECT_TRUE(automation::AnswerMessageBox(box, IDCANCEL));
  EXPECT_TRUE(automation::WaitFor([&] { return Property(peer, u"Box") == IDCANCEL; }));
  EXPECT_TRUE(IsWindowEnabled(peer));

  ClosePeer(peer);
}

TEST_F(ProcessWindowsTest, OnePointerServesEveryProgramOfTheMachine) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  info.lpfnWndProc = DefWindowProcW;
  info.lpszClassName = u"PointerNeighbour";
  info.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassExW(&info);
  HWND ours = CreateWindowExW(0, u"PointerNeighbour", u"", WS_POPUP | WS_VISIBLE, 700, 500, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(ours, nullptr);

  ASSERT_TRUE(automation::MoveMouse(peer, POINT{10, 12}));
  EXPECT_EQ(Property(peer, u"Move"), static_cast<ULONG_PTR>(MAKELONG(10, 12)));
  auto origin = static_cast<LPARAM>(Property(peer, u"Origin"));
  POINT at{};
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, GET_X_LPARAM(origin) + 10);
  EXPECT_EQ(at.y, GET_Y_LPARAM(origin) + 12);
  EXPECT_EQ(WindowFromPoint(at), peer);
  EXPECT_EQ(automation::ReadCursor(), LoadCursorW(nullptr, IDC_HAND)) << "the other program's class cursor shows";

  ASSERT_TRUE(automation::MoveMouse(ours, POINT{5, 5}));
  EXPECT_EQ(Property(peer, u"Left"), 1u) << "the other program hears that the pointer left its window";
  EXPECT_EQ(WindowFromPoint(POINT{705, 505}), ours);
  EXPECT_EQ(automation::ReadCursor(), LoadCursorW(nullptr, IDC_ARROW));

  ASSERT_TRUE(automation::ClickAt(peer, POINT{10, 12}));
  EXPECT_EQ(Property(peer, u"Clicks"), 1u);
  EXPECT_EQ(GetForegroundWindow(), peer) << "the click brought it to the front";

  DestroyWindow(ours);
  ClosePeer(peer);
}

TEST_F(ProcessWindowsTest, AScrollBarOfAnotherProgramIsDraggedToAPositionBeyondSixteenBits) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);
  struct {
    int id;
    int first;  // the bar's positions run from here to 20 more
    int position;
  } cases[] = {{1, -20, -5}, {2, 70000, 70012}};
  for (auto c : cases) {
    ASSERT_EQ(SendMessageW(peer, WM_USER + 7, static_cast<WPARAM>(c.id), c.first), TRUE);
    EXPECT_TRUE(automation::Scroll(peer, c.id, SB_VERT, SB_THUMBPOSITION, c.position)) << c.position;
    auto control = automation::ReadControl(peer, c.id);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->verticalScroll, c.position);
  }
  ClosePeer(peer);
}

TEST_F(ProcessWindowsTest, OneClipboardServesEveryProgramOfTheMachine) {
  HWND peer = StartPeer();
  ASSERT_NE(peer, nullptr);

  SetWindowTextW(peer, u"Copied by the peer \u00e9");
  EXPECT_EQ(SendMessageW(peer, WM_USER + 4, 0, 0), 1);
  EXPECT_EQ(automation::ClipboardText(), std::u16string(u"Copied by the peer \u00e9"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE ansi = GetClipboardData(CF_TEXT);
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi))), "Copied by the peer \xE9");
  GlobalUnlock(ansi);
  ASSERT_TRUE(CloseClipboard());

  ASSERT_TRUE(automation::SetClipboardText(u"Pasted into the peer"));
  EXPECT_EQ(SendMessageW(peer, WM_USER + 5, 0, 0), 1);
  WCHAR title[64];
  GetWindowTextW(peer, title, 64);
  EXPECT_EQ(std::u16string(title), u"Pasted into the peer");

  EXPECT_EQ(SendMessageW(peer, WM_USER + 6, 0, 0), 1);
  EXPECT_FALSE(OpenClipboard(nullptr)) << "the peer has it open";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(automation::SetClipboardText(u"refused"));
  ClosePeer(peer);
  ASSERT_TRUE(OpenClipboard(nullptr)) << "a program that ends leaves the clipboard closed";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(automation::ClipboardText(), std::u16string(u"Pasted into the peer")) << "the contents outlive the program";
}

}  // namespace
}  // namespace korla::user::testing
