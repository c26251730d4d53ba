// Language strings of the driver user interface, with a replacement text for
// a string that cannot be loaded.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

// Loads string `id` of the language DLL. A missing DLL or string gives
// "id:<id> missing!" when that fits with its terminating zero, else an empty
// buffer and 0.
int LoadLangString(HMODULE dll, UINT id, WCHAR* buffer, int capacity);

}  // namespace korla::ui
