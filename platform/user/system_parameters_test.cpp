#include "platform/user/system_parameters.h"

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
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
}

TEST_F(SystemParametersTest, TheWorkAreaIsSetForTheMachineAndAnnouncedWhenAsked) {
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.bottom, GetSystemMetrics(SM_CYSCREEN) - 30) << "room for a taskbar at the bottom at first";
  HWND window = MakeWindow();
  TakeReceived();

  RECT smaller{100, 0, GetSystemMetrics(SM_CXSCREEN), 1000};
  EXPECT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &smaller, SPIF_SENDCHANGE));
  auto heard = TakeReceivedOf(window, WM_SETTINGCHANGE);
  ASSERT_FALSE(heard.empty());
  auto change = heard.begin();
  EXPECT_EQ(change->wParam, static_cast<WPARAM>(SPI_SETWORKAREA));
  EXPECT_EQ(change->lParam, 0) << "the work area names no section";
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.left, 100);
  EXPECT_EQ(area.bottom, 1000);

  RECT quiet{0, 0, 800, 600};
  EXPECT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &quiet, SPIF_UPDATEINIFILE));
  EXPECT_TRUE(ReceivedOf(window, {WM_SETTINGCHANGE}).empty()) << "announced only with SPIF_SENDCHANGE";

  RECT empty{10, 10, 10, 500}, outside{0, 0, GetSystemMetrics(SM_CXSCREEN) + 1, 500};
  for (RECT* wrong : {static_cast<RECT*>(nullptr), &empty, &outside}) {
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_SETWORKAREA, 0, wrong, SPIF_SENDCHANGE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.right, 800);
  DestroyWindow(window);
}

TEST_F(SystemParametersTest, MinimizeAnimationIsTheUsersWindowMetricsSetting) {
  ANIMATIONINFO info{sizeof info, -1};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETANIMATION, sizeof info, &info, 0));
  EXPECT_EQ(info.iMinAnimate, 1) << "on unless the user switched it off";

  // What the machine's registry says, as Windows keeps it.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop\\WindowMetrics", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"MinAnimate", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"0"), 4), ERROR_SUCCESS);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETANIMATION, sizeof info, &info, 0));
  EXPECT_EQ(info.iMinAnimate, 0);

  HWND window = MakeWindow();
  TakeReceived();
  info.iMinAnimate = 1;
  EXPECT_TRUE(SystemParametersInfoW(SPI_SETANIMATION, sizeof info, &info, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
  WCHAR value[4] = {};
  DWORD size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"MinAnimate", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(value), u"1");
  RegCloseKey(key);
  bool heard = false;
  for (const auto& r : TakeReceivedOf(window, WM_SETTINGCHANGE))
    if (r.wParam == SPI_SETANIMATION)
      heard = r.lParam && std::u16string(reinterpret_cast<LPCWSTR>(r.lParam)) == u"WindowMetrics";
  EXPECT_TRUE(heard) << "announced with its section";

  // Windows checks both sizes.
  ANIMATIONINFO shortInfo{4, 0};
  struct Case {
    UINT uiParam;
    ANIMATIONINFO* info;
  } wrong[] = {{0, &info}, {sizeof info, &shortInfo}, {sizeof info, nullptr}};
  for (const auto& c : wrong) {
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETANIMATION, c.uiParam, c.info, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  DestroyWindow(window);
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

TEST_F(SystemParametersTest, ServerR2IsTheBuildNumberOnAnR2MachineOnly) {
  struct Case {
    bool r2;
    int expected;
  } cases[] = {{false, 0}, {true, 3790}};
  for (const auto& c : cases) {
    korla::machine::Facts facts;
    facts.majorVersion = 5;
    facts.minorVersion = 2;
    facts.buildNumber = 3790;
    facts.productType = 3;  // VER_NT_SERVER
    facts.serverR2 = c.r2;
    machine_.SetFacts(facts);
    EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), c.expected) << c.r2;
  }
}

}  // namespace
}  // namespace korla::user::testing
