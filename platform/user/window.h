// Window classes and windows: creation, relations, state, position, text,
// long values, properties, enumeration and search.
#pragma once

#include "platform/user/user_types.h"

// Classes
WINAPI_EXPORT ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
// Returns 0 when it fails; registering a class name that already exists fails with
// ERROR_CLASS_ALREADY_EXISTS.
WINAPI_EXPORT ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
// Class names match whatever their case, and a class that still has windows is not removed:
// ERROR_CLASS_HAS_WINDOWS.
WINAPI_EXPORT BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
WINAPI_EXPORT BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass);
WINAPI_EXPORT BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass);
// Returns the length of the copied name, 8 for "Recorder".
WINAPI_EXPORT int WINAPI GetClassNameW(HWND window, LPWSTR name, int maxCount);
WINAPI_EXPORT ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index);
WINAPI_EXPORT ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value);

// Creation and destruction
WINAPI_EXPORT HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// WM_DESTROY goes to a parent before its children and WM_NCDESTROY to the children first. Windows
// the destroyed window owns are destroyed too.
WINAPI_EXPORT BOOL WINAPI DestroyWindow(HWND window);
WINAPI_EXPORT BOOL WINAPI IsWindow(HWND window);
// For an unknown class ERROR_CANNOT_FIND_WND_CLASS is set. A created window gets WM_NCCREATE, then
// WM_CREATE, then WM_SHOWWINDOW when its style has WS_VISIBLE.
WINAPI_EXPORT LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// Relations
WINAPI_EXPORT HWND WINAPI GetParent(HWND window);
WINAPI_EXPORT HWND WINAPI SetParent(HWND child, HWND newParent);
WINAPI_EXPORT HWND WINAPI GetAncestor(HWND window, UINT flags);
WINAPI_EXPORT HWND WINAPI GetWindow(HWND window, UINT command);
WINAPI_EXPORT HWND WINAPI GetTopWindow(HWND window);
WINAPI_EXPORT BOOL WINAPI IsChild(HWND parent, HWND window);
WINAPI_EXPORT HWND WINAPI GetDesktopWindow();
WINAPI_EXPORT DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
WINAPI_EXPORT int WINAPI GetDlgCtrlID(HWND window);

// State
WINAPI_EXPORT BOOL WINAPI ShowWindow(HWND window, int command);
// True only when the window and each of its ancestors are visible.
WINAPI_EXPORT BOOL WINAPI IsWindowVisible(HWND window);
WINAPI_EXPORT BOOL WINAPI EnableWindow(HWND window, BOOL enable);
WINAPI_EXPORT BOOL WINAPI IsWindowEnabled(HWND window);
WINAPI_EXPORT BOOL WINAPI IsIconic(HWND window);
WINAPI_EXPORT BOOL WINAPI IsZoomed(HWND window);
// Hides the visible pop-ups the window owns, or shows again those it hid.
WINAPI_EXPORT BOOL WINAPI ShowOwnedPopups(HWND owner, BOOL show);

// Position and z-order
WINAPI_EXPORT BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
WINAPI_EXPORT BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
WINAPI_EXPORT BOOL WINAPI BringWindowToTop(HWND window);
WINAPI_EXPORT BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
WINAPI_EXPORT BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
WINAPI_EXPORT BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
WINAPI_EXPORT BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
WINAPI_EXPORT int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// The inverse of the client insets: a 194 by 125 client area for WS_POPUP | WS_CAPTION gives a 200
// by 150 window.
WINAPI_EXPORT BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// Rectangles
WINAPI_EXPORT BOOL WINAPI PtInRect(const RECT* rect, POINT point);

// Text
WINAPI_EXPORT BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);
// Copies at most maxCount - 1 characters plus the terminator and returns the count copied:
// maxCount 3 on "Title" gives "Ti" and 2.
WINAPI_EXPORT int WINAPI GetWindowTextW(HWND window, LPWSTR text, int maxCount);
WINAPI_EXPORT int WINAPI GetWindowTextLengthW(HWND window);

// Long values
WINAPI_EXPORT LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
// Setting GWL_STYLE sends WM_STYLECHANGING and then WM_STYLECHANGED.
WINAPI_EXPORT LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
WINAPI_EXPORT LONG WINAPI GetWindowLongW(HWND window, int index);
WINAPI_EXPORT LONG WINAPI SetWindowLongW(HWND window, int index, LONG value);

// Properties
WINAPI_EXPORT BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data);
WINAPI_EXPORT HANDLE WINAPI GetPropW(HWND window, LPCWSTR name);
WINAPI_EXPORT HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name);

// Enumeration and search
WINAPI_EXPORT BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param);
WINAPI_EXPORT BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
WINAPI_EXPORT BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param);
// Matches class and title whatever their case, among top-level windows only, and returns the
// topmost match. FindWindowExW starts after childAfter, among parent's children when a parent is
// given.
WINAPI_EXPORT HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
WINAPI_EXPORT HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);

// Focus and activation
WINAPI_EXPORT HWND WINAPI SetFocus(HWND window);
WINAPI_EXPORT HWND WINAPI GetFocus();
WINAPI_EXPORT HWND WINAPI SetActiveWindow(HWND window);
WINAPI_EXPORT HWND WINAPI GetActiveWindow();
WINAPI_EXPORT BOOL WINAPI SetForegroundWindow(HWND window);
WINAPI_EXPORT HWND WINAPI GetForegroundWindow();
// The window itself, or the modal pop-up of its thread that blocks it.
WINAPI_EXPORT HWND WINAPI GetLastActivePopup(HWND window);
