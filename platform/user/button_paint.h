// Drawing of the "Button" class in the classic look.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

struct ButtonLook {
  UINT check = 0;
  bool pushed = false;
  bool focused = false;
  HFONT font = nullptr;
};

// Handles WM_PAINT of a button.
void PaintButton(HWND button, const ButtonLook& look);

// Moves a rectangle right and down by `amount`.
void OffsetBy(RECT& rect, int amount);

}  // namespace korla::user
