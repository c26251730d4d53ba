// Drawing of the "Button" class in the classic look.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

// BS_BITMAP and BS_ICON push buttons show a picture instead of their text.
struct ButtonPicture {
  bool shown = false;
  HANDLE image = nullptr;  // nullptr: an empty face
  UINT type = 0;           // IMAGE_BITMAP or IMAGE_ICON
};

struct ButtonLook {
  UINT check = 0;
  bool pushed = false;
  bool focused = false;
  HFONT font = nullptr;
  ButtonPicture picture;
};

// Handles WM_PAINT of a button.
void PaintButton(HWND button, const ButtonLook& look);

// A check box of the classic look (13 x 13 pixels at `box`'s top left), with
// its tick for BST_CHECKED and greyed for BST_INDETERMINATE.
inline constexpr int kCheckBoxSize = 13;
void DrawCheckBox(HDC dc, const RECT& box, UINT check);

// Moves a rectangle right and down by `amount`.
void OffsetBy(RECT& rect, int amount);

}  // namespace korla::user
