// Lets a window message through the user-interface privilege filter, so that
// a process of lower integrity can post it to this program's windows.
#pragma once

#include "platform/win32.h"

// ChangeWindowMessageFilter(message, action) when the system has the filter
// (major version above 5) and "user32.dll" offers it; FALSE when the call is
// not made.
BOOL AllowMessageThroughFilter(UINT message, DWORD action);
