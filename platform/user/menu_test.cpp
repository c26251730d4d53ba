// Menus from this program's resources and a pop-up menu chosen from as a
// person would.
#include <gtest/gtest.h>

#include <thread>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/menu.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

class MenuTest : public korla::testing::MachineTest {};

TEST_F(MenuTest, AMenuFromResourcesKeepsItsStatesAndDefault) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(300));
  ASSERT_NE(menu, nullptr);
  HMENU tray = GetSubMenu(menu, 0);
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(GetMenuItemCount(tray), 5);
  EXPECT_EQ(GetMenuDefaultItem(tray, FALSE, 0), 310u);
  EXPECT_EQ(GetMenuState(menu, 311, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED)) << "found in the sub-menu";
  EXPECT_EQ(GetMenuItemID(tray, 1), 0u) << "a separator";
  EXPECT_EQ(CheckMenuItem(tray, 311, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_TRUE(SetMenuDefaultItem(tray, 4, TRUE));
  EXPECT_EQ(GetMenuDefaultItem(tray, FALSE, 0), 313u);
  WCHAR text[32];
  EXPECT_EQ(GetMenuStringW(tray, 313, text, 32, MF_BYCOMMAND), 5);
  EXPECT_EQ(std::u16string(text), u"E&xit");
  EXPECT_EQ(GetMenuState(tray, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(tray)) << "sub-menus go with their menu";
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(301)), nullptr);
}

TEST_F(MenuTest, APopUpMenuIsChosenFromAsAPersonWould) {
  HWND owner = MakeWindow(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(300));
  std::thread person([] {
    HWND popup = automation::WaitForWindow(u"#32768", nullptr);
    ASSERT_NE(popup, nullptr);
    auto entries = automation::ReadMenu(popup);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[0].isDefault);
    EXPECT_TRUE(entries[1].separator);
    EXPECT_TRUE(entries[2].checked);
    EXPECT_FALSE(entries[3].enabled);
    EXPECT_FALSE(automation::ChooseMenuItem(popup, u"Cancel all jobs")) << "grayed";
    EXPECT_TRUE(automation::ChooseMenuItem(popup, u"Pause"));
  });
  TakeReceived();
  EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_LEFTALIGN, 10, 10, 0, owner, nullptr), 311);
  person.join();
  EXPECT_EQ(ReceivedOf(owner, {WM_INITMENUPOPUP}).size(), 1u);

  std::thread escape([] {
    HWND popup = automation::WaitForWindow(u"#32768", nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(automation::PressKey(popup, VK_ESCAPE));
  });
  EXPECT_FALSE(TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN, 10, 10, 0, owner, nullptr));
  escape.join();
  DestroyMenu(menu);
  DestroyWindow(owner);
}

}  // namespace
}  // namespace korla::user::testing
