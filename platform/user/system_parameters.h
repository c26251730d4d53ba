// System parameters, the caret and the message filter of a window.
#pragma once

#include "platform/user/user_types.h"

#define SPI_GETWORKAREA 0x0030
#define SPI_GETSCREENREADER 0x0046
#define SPI_GETFLATMENU 0x1022

#define MSGFLT_ADD 1
#define MSGFLT_REMOVE 2

WINAPI_EXPORT BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
// The machine has one integrity level: every message already passes; the
// filter is checked and kept as asked.
WINAPI_EXPORT BOOL WINAPI ChangeWindowMessageFilter(UINT message, DWORD flag);

WINAPI_EXPORT BOOL WINAPI CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
WINAPI_EXPORT BOOL WINAPI DestroyCaret();
WINAPI_EXPORT BOOL WINAPI ShowCaret(HWND window);
WINAPI_EXPORT BOOL WINAPI HideCaret(HWND window);
WINAPI_EXPORT BOOL WINAPI SetCaretPos(int x, int y);
WINAPI_EXPORT BOOL WINAPI GetCaretPos(LPPOINT point);
