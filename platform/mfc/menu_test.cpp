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

}  // namespace
