#include "platform/shell/notify_icon.h"

#include <gtest/gtest.h>

#include "platform/gdi/icons.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/message.h"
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

}  // namespace
}  // namespace korla::shell
