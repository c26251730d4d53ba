// The window menu (system menu) of a top-level window and the close box on
// its caption, which follows the menu's Close item.
#pragma once

#include <optional>
#include <vector>

#include "platform/user/menu_table.h"
#include "platform/user/user_types.h"

namespace korla::user {

// The items of the window's menu: its own copy, or the standard menu for its
// style; empty for a window without WS_SYSMENU.
std::vector<MenuItem> SystemMenuItems(HWND window);

// Whether the window's menu has Close and it is not grayed.
bool CloseEnabled(HWND window);

// Where the close box lies, in window coordinates, for a window whose caption
// shows one (WS_CAPTION with WS_SYSMENU).
std::optional<RECT> CloseBoxRect(HWND window);

// Draws the close box, its cross grey while Close is grayed.
void DrawCloseBox(HDC dc, const RECT& box, bool enabled);

// What a press on the close box does: it follows the mouse until the button
// goes up and then, when the pointer is still on the box, sends
// WM_SYSCOMMAND SC_CLOSE. Nothing while Close is grayed.
void TrackCloseBox(HWND window);

// Forgets the window's copy of its menu when it is destroyed.
void DestroySystemMenu(HWND window);

}  // namespace korla::user
