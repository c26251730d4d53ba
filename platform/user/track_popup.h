// What the automation asks of a pop-up menu being tracked (a window of the
// class "#32768").
#pragma once

#include <vector>

#include "platform/user/menu_table.h"

namespace korla::user {

// Posted to the menu window: the person clicks item wParam; -1 cancels.
inline constexpr UINT kChooseMenuItemMessage = 0x03F4;
// Sent to the menu window: lParam points to a std::vector<MenuItem> that gets its items.
inline constexpr UINT kReadMenuItemsMessage = 0x03F5;
// Sent to the menu window: the window of the sub-menu open beside it, or 0.
inline constexpr UINT kOpenedSubMenuMessage = 0x03E0;

}  // namespace korla::user
