// ShowOwnedPopups hides the visible pop-ups of a window and shows again
// exactly those: not a pop-up hidden by the program, not another owner's.
#include <gtest/gtest.h>

#include "platform/testing/temp_machine.h"
#include "platform/user/window.h"

namespace {

class OwnedPopups : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = u"OwnedPopupsTest";
    RegisterClassW(&cls);
  }
  static HWND Make(HWND owner, DWORD visible) {
    return CreateWindowExW(0, u"OwnedPopupsTest", u"", WS_POPUP | visible, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
  }
};

TEST_F(OwnedPopups, ShowAgainOnlyThePopUpsTheyHid) {
  HWND owner = Make(nullptr, WS_VISIBLE);
  HWND shown = Make(owner, WS_VISIBLE);
  HWND hiddenBefore = Make(owner, 0);
  HWND otherOwners = Make(shown, WS_VISIBLE);
  HWND unowned = Make(nullptr, WS_VISIBLE);

  ASSERT_TRUE(ShowOwnedPopups(owner, FALSE));
  EXPECT_TRUE(IsWindowVisible(owner));
  EXPECT_FALSE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowVisible(hiddenBefore));
  EXPECT_TRUE(IsWindowVisible(otherOwners)) << "only the window's own pop-ups";
  EXPECT_TRUE(IsWindowVisible(unowned));

  ASSERT_TRUE(ShowOwnedPopups(owner, TRUE));
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowVisible(hiddenBefore)) << "hidden by the program, not by its owner";

  // Shown again, a pop-up is no longer marked: hidden by the program, it stays hidden.
  ShowWindow(shown, SW_HIDE);
  ASSERT_TRUE(ShowOwnedPopups(owner, TRUE));
  EXPECT_FALSE(IsWindowVisible(shown));

  for (HWND window : {otherOwners, hiddenBefore, shown, owner, unowned}) DestroyWindow(window);
  SetLastError(0);
  EXPECT_FALSE(ShowOwnedPopups(owner, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
