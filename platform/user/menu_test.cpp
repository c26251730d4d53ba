// Menus from this program's resources and a pop-up menu chosen from as a
// person would.
#include <gtest/gtest.h>

#include <functional>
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

TEST_F(MenuTest, ItemsAreRelabelledAndReadAsTheTrayMenuNeeds) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(302));
  ASSERT_NE(menu, nullptr);
  HMENU tray = GetSubMenu(menu, 0);
  HMENU printers = GetSubMenu(tray, 1);
  ASSERT_NE(printers, nullptr);
  EXPECT_EQ(GetMenuItemID(tray, 1), static_cast<UINT>(-1)) << "an item that opens a sub-menu";
  EXPECT_EQ(GetMenuState(tray, 1, MF_BYPOSITION) & MF_POPUP, static_cast<UINT>(MF_POPUP));
  HMENU more = GetSubMenu(printers, 1);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(GetMenuItemCount(more), 2);
  EXPECT_EQ(GetMenuState(menu, 323, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED)) << "found two levels down";

  // Relabelled by command from the top of the menu, as the tray does.
  EXPECT_TRUE(ModifyMenuW(menu, 322, MF_BYCOMMAND | MF_STRING, 322, u"Status &Window"));
  WCHAR text[32];
  EXPECT_EQ(GetMenuStringW(more, 0, text, 32, MF_BYPOSITION), 14);
  EXPECT_EQ(std::u16string(text), u"Status &Window");
  EXPECT_EQ(GetMenuItemID(more, 0), 322u);
  EXPECT_TRUE(ModifyMenuW(tray, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 330, u"Closed"));
  EXPECT_EQ(GetMenuItemID(tray, 0), 330u);
  EXPECT_EQ(GetMenuState(tray, 330, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  SetLastError(0);
  EXPECT_FALSE(ModifyMenuW(menu, 999, MF_BYCOMMAND | MF_STRING, 999, u"None"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));

  // The item information: its text asked by length first, then read; state, id and data set and read back.
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoW(tray, 1, TRUE, &info));
  EXPECT_EQ(info.cch, 9u);
  EXPECT_EQ(info.hSubMenu, printers);
  WCHAR label[4];
  info.dwTypeData = label;
  info.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(tray, 1, TRUE, &info));
  EXPECT_EQ(std::u16string(label), u"&Pr") << "cut to the buffer";
  EXPECT_EQ(info.cch, 3u);
  MENUITEMINFOW change{};
  change.cbSize = sizeof change;
  change.fMask = MIIM_STRING | MIIM_STATE | MIIM_DATA;
  change.dwTypeData = const_cast<LPWSTR>(u"Leave");
  change.fState = MFS_DEFAULT | MFS_CHECKED;
  change.dwItemData = 77;
  EXPECT_TRUE(SetMenuItemInfoW(tray, 324, FALSE, &change));
  EXPECT_EQ(GetMenuDefaultItem(tray, FALSE, 0), 324u);
  MENUITEMINFOW back{};
  back.cbSize = sizeof back;
  back.fMask = MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
  EXPECT_TRUE(GetMenuItemInfoW(menu, 324, FALSE, &back));
  EXPECT_EQ(back.fState, static_cast<UINT>(MFS_DEFAULT | MFS_CHECKED));
  EXPECT_EQ(back.dwItemData, 77u);
  EXPECT_EQ(back.fType, static_cast<UINT>(MFT_STRING));
  EXPECT_TRUE(SetMenuDefaultItem(tray, 0, TRUE));
  EXPECT_EQ(GetMenuDefaultItem(tray, TRUE, GMDI_USEDISABLED), 0u) << "one default item a menu";

  back.cbSize = 20;
  EXPECT_FALSE(GetMenuItemInfoW(tray, 0, TRUE, &back));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  back.cbSize = sizeof back;
  EXPECT_FALSE(SetMenuItemInfoW(tray, 9, TRUE, &back));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
  EXPECT_FALSE(GetMenuItemInfoW(reinterpret_cast<HMENU>(0x1234), 0, TRUE, &back));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));

  // An item that opened a sub-menu and becomes a command takes the sub-menu with it.
  EXPECT_TRUE(ModifyMenuW(tray, 1, MF_BYPOSITION | MF_STRING, 340, u"Printers"));
  EXPECT_FALSE(IsMenu(printers));
  EXPECT_FALSE(IsMenu(more));
  EXPECT_EQ(GetMenuItemID(tray, 1), 340u);
  DestroyMenu(menu);
}

class CascadeTest : public MenuTest {
 protected:
  void SetUp() override {
    owner_ = MakeWindow(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    menu_ = LoadMenuW(nullptr, MAKEINTRESOURCEW(302));
    tray_ = GetSubMenu(menu_, 0);
    TakeReceived();
  }
  void TearDown() override {
    DestroyMenu(menu_);
    DestroyWindow(owner_);
  }
  // Tracks the tray menu while a person acts on it; the command chosen.
  UINT Track(std::function<void(HWND)> person) {
    DWORD tracking = GetCurrentThreadId();
    std::thread thread([&] {
      HWND popup = automation::WaitForWindow(u"#32768", nullptr);
      if (!popup) PostThreadMessageW(tracking, WM_KEYDOWN, VK_ESCAPE, 0);  // the menu takes the keys: it closes
      ASSERT_NE(popup, nullptr);
      person(popup);
    });
    auto chosen = static_cast<UINT>(TrackPopupMenu(tray_, TPM_RETURNCMD | TPM_LEFTALIGN, 10, 10, 0, owner_, nullptr));
    thread.join();
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << "every level closes with the menu";
    return chosen;
  }
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU tray_ = nullptr;
};

TEST_F(CascadeTest, ANestedSubMenuIsChosenThroughTheAutomation) {
  EXPECT_EQ(Track([](HWND popup) {
              EXPECT_FALSE(automation::ChooseMenuPath(popup, {u"Printers", u"More", u"Third"})) << "grayed";
              HWND printers = automation::SubMenuWindow(popup);
              ASSERT_NE(printers, nullptr) << "the steps before stay open";
              auto entries = automation::ReadMenu(printers);
              ASSERT_EQ(entries.size(), 2u);
              EXPECT_EQ(entries[0].text, u"&First");
              EXPECT_EQ(entries[1].text, u"&More");
              EXPECT_TRUE(automation::ChooseMenuPath(popup, {u"Printers", u"More", u"Second"}));
            }),
            322u);
  std::vector<Received> opened = TakeReceivedOf(owner_, WM_INITMENUPOPUP);
  ASSERT_EQ(opened.size(), 3u) << "the menu, then each sub-menu as it opens";
  EXPECT_EQ(reinterpret_cast<HMENU>(opened[1].wParam), GetSubMenu(tray_, 1));
  EXPECT_EQ(LOWORD(opened[1].lParam), 1) << "the position of the item that opened it";
  EXPECT_EQ(reinterpret_cast<HMENU>(opened[2].wParam), GetSubMenu(GetSubMenu(tray_, 1), 1));
}

TEST_F(CascadeTest, TheKeysAndTheMouseOpenSubMenus) {
  EXPECT_EQ(Track([](HWND popup) {
              EXPECT_TRUE(automation::PressKey(popup, VK_DOWN));
              EXPECT_TRUE(automation::PressKey(popup, VK_DOWN));
              EXPECT_TRUE(automation::PressKey(popup, VK_RIGHT));
              EXPECT_NE(automation::SubMenuWindow(popup), nullptr);
              EXPECT_TRUE(automation::PressKey(popup, VK_LEFT));
              EXPECT_EQ(automation::SubMenuWindow(popup), nullptr) << "left closes the sub-menu";
              EXPECT_TRUE(automation::PressKey(popup, VK_RETURN));
              EXPECT_TRUE(automation::PressKey(popup, VK_RETURN)) << "the first item of the sub-menu";
            }),
            321u);

  EXPECT_EQ(Track([](HWND popup) {
              // Resting on "Printers" (the second item, 18 pixels a line below a 2-pixel edge) opens it after the menu delay.
              PostMessageW(popup, WM_MOUSEMOVE, 0, MAKELONG(20, 2 + 18 + 9));
              EXPECT_TRUE(automation::WaitFor([&] { return automation::SubMenuWindow(popup) != nullptr; }));
              PostMessageW(popup, WM_MOUSEMOVE, 0, MAKELONG(20, 2 + 9));
              EXPECT_TRUE(automation::WaitFor([&] { return automation::SubMenuWindow(popup) == nullptr; }))
                  << "resting on another item closes it";
              EXPECT_TRUE(automation::PressKey(popup, VK_ESCAPE));
            }),
            0u);
}

}  // namespace
}  // namespace korla::user::testing
