// The clipboard: one for the whole machine, opened by one window at a time.
// Its data are global memory blocks that the clipboard owns once they are
// put there. The text formats stand in for one another: CF_UNICODETEXT put
// there is also there as CF_TEXT (in the machine's ANSI code page) and
// CF_OEMTEXT, and the other way round.
#pragma once

#include <optional>
#include <string>

#include "platform/user/user_types.h"

#define CF_TEXT 1
#define CF_OEMTEXT 7
#define CF_UNICODETEXT 13

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

WINAPI_EXPORT BOOL WINAPI OpenClipboard(HWND owner);
WINAPI_EXPORT BOOL WINAPI CloseClipboard();
WINAPI_EXPORT BOOL WINAPI EmptyClipboard();
WINAPI_EXPORT HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
WINAPI_EXPORT HANDLE WINAPI GetClipboardData(UINT format);
WINAPI_EXPORT BOOL WINAPI IsClipboardFormatAvailable(UINT format);

namespace korla::user {

// The text on the clipboard (CF_UNICODETEXT up to its first zero), read with
// the clipboard opened for `owner`; nullopt when it cannot be opened or holds
// no text.
std::optional<std::u16string> ClipboardText(HWND owner);

}  // namespace korla::user
