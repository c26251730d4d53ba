// The machine's one mouse pointer, shared by every process of the machine
// through a file of its runtime folder: where it is, which buttons are down,
// the window that captured it, the window it is over and the cursor that
// shows there.
#pragma once

#include <functional>
#include <type_traits>

#include "platform/user/user_types.h"

namespace korla::user {

struct PointerState {
  POINT position{};
  UINT buttons = 0;          // MK_LBUTTON, MK_RBUTTON
  HWND capture = nullptr;    // the window that captured the mouse
  HWND under = nullptr;      // the window the last mouse input went to
  LONG_PTR area = 0;         // where on it: its hit-test code
  DWORD mouseProcess = 0;    // the thread of that window: its cursor shows
  DWORD mouseThread = 0;
  HCURSOR cursor = nullptr;  // the cursor that shows, unless hidden
  BOOL cursorHidden = FALSE;
};
static_assert(std::is_trivially_copyable_v<PointerState>);

PointerState ReadPointer();
// Changes the state under the machine-wide lock and gives the state after.
// `change` must not take the window table's lock.
PointerState ChangePointer(const std::function<void(PointerState&)>& change);

}  // namespace korla::user
