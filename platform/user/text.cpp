// Window text: set and read through WM_SETTEXT and WM_GETTEXT.
#include "platform/user/message.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

using namespace korla::user;

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsWindow(window)) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int WINAPI GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
  if (!IsWindow(window) || !text || maxCount <= 0) return 0;
  text[0] = 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthW(HWND window) {
  if (!IsWindow(window)) return 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}
