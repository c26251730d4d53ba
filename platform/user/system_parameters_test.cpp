#include "platform/user/system_parameters.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_machine.h"
#include "platform/user/metrics.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

class SystemParametersTest : public korla::testing::MachineTest {};

TEST_F(SystemParametersTest, TheWorkAreaLeavesRoomForTheTaskbar) {
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LT(area.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &area, 0));
  EXPECT_TRUE(ChangeWindowMessageFilter(RegisterWindowMessageW(u"TaskbarCreated"), MSGFLT_ADD));
  EXPECT_FALSE(ChangeWindowMessageFilter(WM_USER, 7));
}

TEST_F(SystemParametersTest, TheCaretIsHiddenAndShownInNestedPairs) {
  HWND window = MakeWindow();
  EXPECT_FALSE(ShowCaret(window)) << "no caret yet";
  ASSERT_TRUE(CreateCaret(window, nullptr, 1, 13));
  EXPECT_TRUE(ShowCaret(window));
  EXPECT_FALSE(ShowCaret(window)) << "already shown";
  EXPECT_TRUE(HideCaret(window));
  EXPECT_TRUE(HideCaret(window));
  EXPECT_TRUE(ShowCaret(window));
  EXPECT_TRUE(SetCaretPos(5, 7));
  POINT at{};
  EXPECT_TRUE(GetCaretPos(&at));
  EXPECT_EQ(at.x, 5);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(GetCaretPos(&at));
  DestroyWindow(window);
}

}  // namespace
}  // namespace korla::user::testing
