// The mouse: the machine's pointer, hit testing, capture, tracking of leave
// and hover, and cursors.
#pragma once

#include "platform/user/user_types.h"

// WM_NCHITTEST answers
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// The keys and buttons down, in wParam of the client mouse messages
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_MOUSEACTIVATE answers
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_SYSCOMMAND: moving the window and following the mouse on its scroll
// bars; the low four bits carry the hit-test code when the mouse started it
#define SC_MOVE 0xF010
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080

// Signed coordinates packed in an LPARAM
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// TrackMouseEvent
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
static_assert(sizeof(TRACKMOUSEEVENT) == 24 && offsetof(TRACKMOUSEEVENT, hwndTrack) == 8 &&
              offsetof(TRACKMOUSEEVENT, dwHoverTime) == 16);

// ChildWindowFromPointEx
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// The system's cursors, for LoadCursorW with no module
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32515)))
#define IDC_UPARROW (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32516)))
#define IDC_SIZENWSE (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32642)))
#define IDC_SIZENESW (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32643)))
#define IDC_SIZEWE (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32644)))
#define IDC_SIZENS (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32645)))
#define IDC_SIZEALL (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32646)))
#define IDC_NO (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32648)))
#define IDC_HAND (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32649)))
#define IDC_APPSTARTING (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32650)))
#define IDC_HELP (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32651)))

#define ERROR_INVALID_CURSOR_HANDLE 1402L

// The pointer and the windows under it
WINAPI_EXPORT BOOL WINAPI GetCursorPos(LPPOINT point);
WINAPI_EXPORT BOOL WINAPI SetCursorPos(int x, int y);
WINAPI_EXPORT HWND WINAPI WindowFromPoint(POINT point);
WINAPI_EXPORT HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
WINAPI_EXPORT HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);

// Capture and tracking
WINAPI_EXPORT HWND WINAPI SetCapture(HWND window);
WINAPI_EXPORT BOOL WINAPI ReleaseCapture();
WINAPI_EXPORT HWND WINAPI GetCapture();
WINAPI_EXPORT BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT request);

// Cursors
WINAPI_EXPORT HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
WINAPI_EXPORT HCURSOR WINAPI SetCursor(HCURSOR cursor);
WINAPI_EXPORT HCURSOR WINAPI GetCursor();
WINAPI_EXPORT int WINAPI ShowCursor(BOOL show);
WINAPI_EXPORT BOOL WINAPI DestroyCursor(HCURSOR cursor);
