// What the dialog manager keeps about a dialog besides its window: base
// units, font, modal state, the default button and the focus to restore.
#pragma once

#include <memory>

#include "platform/user/dialog.h"

namespace korla::user {

struct DialogState {
  int baseX = 8;  // dialog base units in pixels
  int baseY = 16;
  HFONT font = nullptr;
  bool ownsFont = false;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  WORD defaultId = 0;
  HWND savedFocus = nullptr;
  HWND disabledOwner = nullptr;  // given back when the dialog ends
};

// The state of a dialog made by the dialog manager, or nullptr.
std::shared_ptr<DialogState> DialogStateOf(HWND dialog);
void SetDialogState(HWND dialog, std::shared_ptr<DialogState> state);
void DropDialogState(HWND dialog);

// The window to give the focus to in a dialog: the saved focus when it is
// still a control of the dialog, else the first tab stop.
HWND FocusTarget(HWND dialog);

}  // namespace korla::user
