// Lets a window message through the system's message filter, so that a
// process of lower integrity level may post it to this one.
#pragma once

#include "platform/win32.h"

namespace korla::wardlet {

// (message, MSGFLT_ADD or MSGFLT_REMOVE): the filter call's result; FALSE
// on systems before the filter and when the call is missing.
BOOL AllowMessageThroughFilter(UINT message, DWORD action);

}  // namespace korla::wardlet
