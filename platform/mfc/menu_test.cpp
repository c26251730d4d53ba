#include <gtest/gtest.h>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"

namespace {

class Menus : public korla::testing::MachineTest {};

TEST_F(Menus, LoadFromTheResourceHandleAndNameTheirDefaultItem) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(400));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup, menu.GetSubMenu(0));  // one wrapper per menu
  EXPECT_EQ(popup->GetMenuItemCount(), 2);
  EXPECT_TRUE(popup->SetDefaultItem(0, TRUE));
  EXPECT_EQ(popup->GetDefaultItem(0), 401u);
  EXPECT_FALSE(CMenu().LoadMenu(499));

  HMENU kept = menu.Detach();
  EXPECT_TRUE(IsMenu(kept));
  EXPECT_TRUE(DestroyMenu(kept));
}

TEST_F(Menus, AWindowGraysCloseInItsWindowMenu) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, u"menu", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, nullptr, nullptr));
  CMenu* menu = window.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetSafeHmenu(), GetSystemMenu(window.m_hWnd, FALSE));
  EXPECT_EQ(menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(menu->GetSafeHmenu(), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(window.GetSystemMenu(TRUE), nullptr);
  EXPECT_EQ(GetMenuState(GetSystemMenu(window.m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_TRUE(window.DestroyWindow());
}

}  // namespace
