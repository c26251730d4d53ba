// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL): range, page,
// position and disabled arrows, and the codes of WM_HSCROLL and WM_VSCROLL.
// A scroll bar takes its room from the window's client area while its style
// bit is set.
#pragma once

#include "platform/user/user_types.h"

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// Scroll codes (LOWORD of wParam of WM_HSCROLL and WM_VSCROLL)
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_LTUP 0x0001
#define ESB_DISABLE_RTDN 0x0002
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_BOTH 0x0003

#define ERROR_NO_SCROLLBARS 1447L

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;
static_assert(sizeof(SCROLLINFO) == 28 && offsetof(SCROLLINFO, nPage) == 16);

WINAPI_EXPORT int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
WINAPI_EXPORT BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
WINAPI_EXPORT int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw);
WINAPI_EXPORT int WINAPI GetScrollPos(HWND window, int bar);
WINAPI_EXPORT BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
WINAPI_EXPORT BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum);
WINAPI_EXPORT BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show);
WINAPI_EXPORT BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows);
