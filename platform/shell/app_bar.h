// The taskbar: SHAppBarMessage answers where it stands (ABM_GETTASKBARPOS).
// The machine's taskbar is kept in its runtime folder, at the bottom of the
// screen until a person moves it; moving it gives the rest of the screen to
// the work area, as the shell does on Windows.
#pragma once

#include "platform/user/user_types.h"

#define ABM_GETTASKBARPOS 0x00000005

#define ABE_LEFT 0
#define ABE_TOP 1
#define ABE_RIGHT 2
#define ABE_BOTTOM 3

struct APPBARDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uCallbackMessage;
  UINT uEdge;
  RECT rc;
  LPARAM lParam;
};
using PAPPBARDATA = APPBARDATA*;
static_assert(sizeof(APPBARDATA) == 48 && offsetof(APPBARDATA, hWnd) == 8 && offsetof(APPBARDATA, uEdge) == 20 &&
              offsetof(APPBARDATA, rc) == 24 && offsetof(APPBARDATA, lParam) == 40);

// ABM_GETTASKBARPOS fills uEdge and rc and answers TRUE; other messages and a
// wrong cbSize answer FALSE.
WINAPI_EXPORT UINT_PTR WINAPI SHAppBarMessage(DWORD message, PAPPBARDATA data);

namespace korla::shell {

// A person drags the taskbar to an edge of the screen (ABE_*) and sizes it:
// the work area becomes the rest of the screen and every top-level window of
// the machine hears WM_SETTINGCHANGE with SPI_SETWORKAREA. False for an edge
// or thickness that does not fit the screen.
KORLA_EXPORT bool MoveTaskbar(UINT edge, LONG thickness);

}  // namespace korla::shell
