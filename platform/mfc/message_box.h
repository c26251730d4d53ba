// AfxMessageBox: a message box owned by the application's main window, with
// the application's title as its caption.
#pragma once

#include "platform/user/message_box.h"

KORLA_EXPORT int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
// The text is string `textId` of the current resource handle.
KORLA_EXPORT int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
