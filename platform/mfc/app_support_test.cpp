#include <gtest/gtest.h>

#include "platform/mfc/app_support.h"
#include "platform/testing/temp_machine.h"

namespace {

class AppSupport : public korla::testing::MachineTest {};

TEST_F(AppSupport, RegistersAClassOnceUnderItsName) {
  WNDCLASSEXW dialog{};
  dialog.cbSize = sizeof(dialog);
  ASSERT_TRUE(GetClassInfoExW(nullptr, WC_DIALOG, &dialog));
  WNDCLASSW copy{};
  copy.lpfnWndProc = dialog.lpfnWndProc;
  copy.cbWndExtra = dialog.cbWndExtra;
  copy.lpszClassName = u"GuideTest";
  EXPECT_TRUE(AfxRegisterClass(&copy));
  EXPECT_TRUE(AfxRegisterClass(&copy));  // already there
  HWND window = CreateWindowExW(0, u"GuideTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
}

TEST_F(AppSupport, StartsWindowsSockets) {
  WSADATA data{};
  ASSERT_TRUE(AfxSocketInit(&data));
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  WSACleanup();
}

}  // namespace
