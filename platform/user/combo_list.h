// The list that drops down below a combo box ("ComboLBox"): a pop-up window
// that shows the combo box's items, reading them through its messages, and
// has the combo box's parent draw them when the combo box is owner-drawn.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// A combo box's owner-draw style: CBS_OWNERDRAWFIXED or CBS_OWNERDRAWVARIABLE,
// 0 when it draws its items itself.
DWORD ComboOwnerDraw(HWND combo);

// Shows the list of `combo` below it, `width` wide and at most `height` high
// (at least one item); the caller destroys it.
HWND OpenComboList(HWND combo, int width, int height);

}  // namespace korla::user
