// Start-up helpers of the class library that programs call from InitInstance.
#pragma once

#include "platform/net/winsock.h"
#include "platform/user/window.h"

// Registers a window class unless one of that name is registered for the
// instance already; FALSE when it cannot be registered.
KORLA_EXPORT BOOL AfxRegisterClass(const WNDCLASSW* windowClass);
// Starts Windows Sockets 1.1 for the library's socket classes; FALSE when it cannot.
KORLA_EXPORT BOOL AfxSocketInit(WSADATA* data = nullptr);
// Allows hosting controls of other components in dialogs. The dialogs here
// hold only the window system's own controls, so there is nothing to set up.
inline void AfxEnableControlContainer() {}
// Initialises COM for the thread; FALSE when it cannot.
KORLA_EXPORT BOOL AfxOleInit();
