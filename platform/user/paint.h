// Painting: WM_PAINT and the update state of windows, window DCs, system
// colours and the small drawing helpers of the window system. Windows are
// drawn only when a picture of them is asked for; otherwise their DCs draw
// into a scratch surface of their size.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/user_types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;
static_assert(sizeof(PAINTSTRUCT) == 72 && offsetof(PAINTSTRUCT, rcPaint) == 12);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_UPDATENOW 0x0100
#define RDW_ALLCHILDREN 0x0080

WINAPI_EXPORT HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
WINAPI_EXPORT BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
WINAPI_EXPORT BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
WINAPI_EXPORT BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
WINAPI_EXPORT BOOL WINAPI UpdateWindow(HWND window);
WINAPI_EXPORT BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
WINAPI_EXPORT HDC WINAPI GetDC(HWND window);
WINAPI_EXPORT int WINAPI ReleaseDC(HWND window, HDC dc);

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_ADJUST 0x2000

WINAPI_EXPORT BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
WINAPI_EXPORT DWORD WINAPI GetSysColor(int index);
WINAPI_EXPORT HBRUSH WINAPI GetSysColorBrush(int index);
WINAPI_EXPORT BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);
