// The text shown in place of a language string that cannot be loaded.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

// Writes "id:<id> missing!" into the buffer when it fits with its terminating
// zero and returns its length; otherwise leaves the buffer empty (when it has
// room for that) and returns 0.
int FormatMissingString(UINT id, WCHAR* buffer, int capacity);

}  // namespace korla::ui
