// What the automation asks of tool tips.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// Sent to a tool tip: wParam the window hovered over, lParam a std::u16string*
// that gets the text; TRUE when the tip is active and has a tool there.
inline constexpr UINT kToolTipTextMessage = 0x03F3;

}  // namespace korla::user
