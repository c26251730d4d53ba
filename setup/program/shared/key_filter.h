// The key filter of setup's frames and pages: no page closes the modal frame
// through its default or cancel button, and no button is pressed from the
// keyboard.
#pragma once

#include <array>
#include <span>

#include "platform/user/message.h"

namespace setup {

// True for key-downs of Enter, Escape and Space, and for key-downs (plain or
// with Alt) whose lParam is 0x2000 or whose key is VK_CANCEL, VK_SPACE,
// VK_INSERT, VK_SUBTRACT or VK_F4. Typed characters, mouse and timer
// messages pass. A page may filter further keys.
bool IsFilteredKey(const MSG& message, std::span<const WPARAM> pageKeys = {});

// The install choice page's further keys: P and the arrow keys; the USB-only
// and printer list pages': the arrow keys.
inline constexpr std::array<WPARAM, 5> kChoicePageKeys = {0x50, 0x25, 0x26, 0x27, 0x28};
inline constexpr std::array<WPARAM, 4> kUsbOnlyPageKeys = {0x25, 0x26, 0x27, 0x28};
inline constexpr std::array<WPARAM, 4> kPrinterListPageKeys = kUsbOnlyPageKeys;

}  // namespace setup
