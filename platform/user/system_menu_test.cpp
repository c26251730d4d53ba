// The window menu and the close box on the caption: their states, the
// commands they send, and a person clicking the box.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/menu.h"
#include "platform/user/mouse.h"
#include "platform/user/paint.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

class SystemMenuTest : public korla::testing::MachineTest {
 protected:
  void TearDown() override { DestroyThreadWindows(); }
};

// The ids of a menu's items, a grayed one negated.
std::vector<long> ItemsOf(HMENU menu) {
  std::vector<long> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    auto id = static_cast<long>(GetMenuItemID(menu, i));
    items.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) ? -id : id);
  }
  return items;
}

TEST_F(SystemMenuTest, TheWindowMenuFollowsTheStyleAndIsTheWindowsOwnCopy) {
  struct Case {
    DWORD style;
    std::vector<long> items;
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, {-SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, {SC_MOVE, 0, SC_CLOSE}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, {-SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE}},
  };
  for (const Case& c : cases) {
    HWND window = MakeWindow(u"Menu", c.style);
    HMENU menu = GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ItemsOf(menu), c.items) << std::hex << c.style;
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(SC_CLOSE));
    EXPECT_EQ(GetSystemMenu(window, FALSE), menu) << "one copy a window";
    DestroyWindow(window);
    EXPECT_FALSE(IsMenu(menu)) << "the copy goes with its window";
  }

  HWND window = MakeWindow(u"Menu", WS_POPUP | WS_CAPTION | WS_SYSMENU);
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_TRUE(DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND));
  EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(menu)) << "reverting destroys the copy";
  EXPECT_EQ(ItemsOf(GetSystemMenu(window, FALSE)), (std::vector<long>{SC_MOVE, 0, SC_CLOSE})) << "the standard menu again";

  EXPECT_EQ(GetSystemMenu(MakeWindow(u"Plain", WS_POPUP | WS_CAPTION), FALSE), nullptr) << "no WS_SYSMENU";
  SetLastError(0);
  EXPECT_EQ(GetSystemMenu(reinterpret_cast<HWND>(0x4242), FALSE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(SystemMenuTest, EnableMenuItemOnCloseAnswersThePreviousState) {
  HWND window = MakeWindow(u"Menu", WS_POPUP | WS_CAPTION | WS_SYSMENU);
  HMENU menu = GetSystemMenu(window, FALSE);
  struct Case {
    UINT item;
    UINT enable;
    BOOL previous;
    bool closeEnabled;
  } cases[] = {
      {SC_CLOSE, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED, false},
      {SC_CLOSE, MF_BYCOMMAND | MF_DISABLED, MF_GRAYED, false},
      {SC_CLOSE, MF_BYCOMMAND | MF_ENABLED, MF_DISABLED, true},
      {2, MF_BYPOSITION | MF_GRAYED, MF_ENABLED, false},
      {SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED, -1, false},
      {7, MF_BYPOSITION | MF_ENABLED, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnableMenuItem(menu, c.item, c.enable), c.previous) << std::hex << c.item << " " << c.enable;
    auto entries = automation::ReadSystemMenu(window);
    auto close = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.id == SC_CLOSE; });
    ASSERT_NE(close, entries.end());
    EXPECT_EQ(close->enabled, c.closeEnabled) << std::hex << c.item << " " << c.enable;
    EXPECT_TRUE(close->isDefault);
  }
  EXPECT_TRUE(automation::ReadSystemMenu(MakeWindow(u"Plain", WS_POPUP | WS_CAPTION)).empty());
}

TEST_F(SystemMenuTest, CloseFromTheWindowMenuIsWmClose) {
  HWND window = MakeWindow(u"Menu", WS_OVERLAPPEDWINDOW);
  TakeReceived();
  EXPECT_EQ(SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_FALSE(IsWindow(window)) << "DefWindowProcW destroys a window asked to close";
  EXPECT_EQ(ReceivedOf(window, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(SystemMenuTest, RestoreShowsAndActivatesAHiddenOrMinimisedWindow) {
  for (int hiddenAs : {SW_HIDE, SW_MINIMIZE}) {
    HWND window = MakeWindow(u"Menu", WS_OVERLAPPEDWINDOW);
    ShowWindow(window, hiddenAs);
    if (hiddenAs == SW_MINIMIZE) ShowWindow(window, SW_HIDE);
    SetActiveWindow(nullptr);
    EXPECT_EQ(SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0), 0);
    EXPECT_TRUE(IsWindowVisible(window)) << hiddenAs;
    EXPECT_FALSE(IsIconic(window)) << hiddenAs;
    EXPECT_EQ(GetActiveWindow(), window) << hiddenAs;
    DestroyWindow(window);
  }
}

// Counts the picture's pixels of a colour within a rectangle.
int CountOf(const Picture& picture, const RECT& r, COLORREF color) {
  int count = 0;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) count += picture.At(x, y) == color;
  return count;
}

TEST_F(SystemMenuTest, ThePersonClosesTheWindowByItsCloseBoxUnlessCloseIsGrayed) {
  HWND window = MakeWindow(u"Close Me", WS_OVERLAPPEDWINDOW | WS_VISIBLE);  // at 10,20, 300 by 200
  // The box: 16 by 14 at 278,6 in the window, two pixels in from the
  // caption's right end and top inside the sizing frame of 4; its face
  // inside its raised edge.
  const RECT face{280, 8, 292, 18};
  struct Hit {
    POINT at;
    LRESULT code;
  } hits[] = {{{10 + 286, 20 + 13}, HTCLOSE}, {{10 + 277, 20 + 13}, HTCAPTION}, {{10 + 293, 20 + 19}, HTCLOSE},
              {{10 + 294, 20 + 13}, HTCAPTION}};
  for (const Hit& h : hits) EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(h.at.x, h.at.y)), h.code) << h.at.x;
  // A mirrored window shows its close box at the left end of its caption.
  HWND mirrored = CreateWindowExW(WS_EX_LAYOUTRTL, RecorderClass(), u"Mirrored", WS_OVERLAPPEDWINDOW, 10, 300, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageW(mirrored, WM_NCHITTEST, 0, MAKELONG(10 + 13, 300 + 13)), HTCLOSE);
  EXPECT_EQ(SendMessageW(mirrored, WM_NCHITTEST, 0, MAKELONG(10 + 286, 300 + 13)), HTCAPTION);

  auto picture = [&] {
    auto path = machine_.root() / "close.png";
    EXPECT_TRUE(automation::SavePicture(window, path));
    return ReadPicture(path);
  };
  Picture shown = picture();
  EXPECT_GT(CountOf(shown, face, GetSysColor(COLOR_BTNTEXT)), 20) << "a black cross";
  EXPECT_EQ(CountOf(shown, face, GetSysColor(COLOR_GRAYTEXT)), 0);

  EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  shown = picture();
  EXPECT_EQ(CountOf(shown, face, GetSysColor(COLOR_BTNTEXT)), 0);
  EXPECT_GT(CountOf(shown, face, GetSysColor(COLOR_GRAYTEXT)), 20) << "a grey cross";
  TakeReceived();
  PumpWhile([&] {
    EXPECT_FALSE(automation::ClickCloseBox(window)) << "a grey box is inert";
    EXPECT_TRUE(automation::ClickAt(window, POINT{286 - 4, 13 - 23}));  // a person clicks it all the same
  });
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(ReceivedOf(window, {WM_SYSCOMMAND, WM_CLOSE}).empty());

  EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  PumpWhile([&] {
    // Pressed on the box and released beside it: nothing.
    EXPECT_TRUE(automation::Drag(window, POINT{286 - 4, 13 - 23}, POINT{100, 100}));
  });
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(ReceivedOf(window, {WM_SYSCOMMAND, WM_CLOSE}).empty());

  PumpWhile([&] { EXPECT_TRUE(automation::ClickCloseBox(window)); });
  EXPECT_FALSE(IsWindow(window));
  auto log = TakeReceived();
  std::vector<Received> seen;
  std::copy_if(log.begin(), log.end(), std::back_inserter(seen), [&](const Received& r) {
    return r.window == window && (r.message == WM_NCLBUTTONDOWN || r.message == WM_SYSCOMMAND || r.message == WM_CLOSE);
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_NCLBUTTONDOWN));
  EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(HTCLOSE));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_SYSCOMMAND));
  EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_CLOSE));
}

}  // namespace
}  // namespace korla::user::testing
