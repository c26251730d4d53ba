// What DefWindowProcW does with the mouse's messages: hit testing, the
// cursor, activation by a click, moving a window by its caption and
// following the mouse on its scroll bars.
#pragma once

#include <optional>

#include "platform/user/user_types.h"

namespace korla::user {

// The default answer to a mouse message; nullopt for other messages.
std::optional<LRESULT> DefaultMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korla::user
