// The key filter of setup's frames and pages: no page closes the modal frame
// through its default or cancel button, and no button is pressed from the
// keyboard.
#pragma once

#include "platform/user/message.h"

namespace setup {

// True for key-downs of Enter, Escape and Space, and for key-downs (plain or
// with Alt) whose lParam is 0x2000 or whose key is VK_CANCEL, VK_SPACE,
// VK_INSERT, VK_SUBTRACT or VK_F4. Typed characters, mouse and timer
// messages pass.
bool IsFilteredKey(const MSG& message);

}  // namespace setup
