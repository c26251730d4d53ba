// What the programs of a process asked of InitCommonControlsEx, for their
// tests.
#pragma once

#include <vector>

#include "platform/kernel/types.h"

namespace korla::user {

// The classes (dwICC) of every accepted InitCommonControlsEx call of this
// process, in order.
KORLA_EXPORT std::vector<DWORD> CommonControlClassesAsked();

}  // namespace korla::user
