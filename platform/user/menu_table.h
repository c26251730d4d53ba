// The menus of this process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

struct MenuItem {
  UINT flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_DEFAULT, MF_POPUP
  UINT id = 0;
  HMENU subMenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;  // the application's value (MIIM_DATA)
};

struct Menu {
  std::vector<MenuItem> items;
};

// The menu behind a handle, or nullptr (with ERROR_INVALID_MENU_HANDLE).
std::shared_ptr<Menu> MenuOf(HMENU handle);

// Index of an item given by command id (searching sub-menus: then *owner is
// the menu that holds it) or by position; -1 when missing.
int FindItem(HMENU handle, UINT item, UINT flags, HMENU* owner);

}  // namespace korla::user
