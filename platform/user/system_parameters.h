// System parameters and the caret.
#pragma once

#include "platform/user/user_types.h"

#define SPI_SETWORKAREA 0x002F
#define SPI_GETWORKAREA 0x0030
#define SPI_GETSCREENREADER 0x0046
#define SPI_GETANIMATION 0x0048
#define SPI_SETANIMATION 0x0049
#define SPI_GETFLATMENU 0x1022

#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002
#define SPIF_SENDWININICHANGE SPIF_SENDCHANGE

// SPI_GETANIMATION and SPI_SETANIMATION: whether minimising and restoring animate.
struct ANIMATIONINFO {
  UINT cbSize;
  int iMinAnimate;
};
using LPANIMATIONINFO = ANIMATIONINFO*;
static_assert(sizeof(ANIMATIONINFO) == 8);

// The work area and the animation come from the machine (see desktop_settings.h);
// SPIF_SENDCHANGE tells every top-level window of the machine with
// WM_SETTINGCHANGE (wParam: the action).
WINAPI_EXPORT BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

WINAPI_EXPORT BOOL WINAPI CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
WINAPI_EXPORT BOOL WINAPI DestroyCaret();
WINAPI_EXPORT BOOL WINAPI ShowCaret(HWND window);
WINAPI_EXPORT BOOL WINAPI HideCaret(HWND window);
WINAPI_EXPORT BOOL WINAPI SetCaretPos(int x, int y);
WINAPI_EXPORT BOOL WINAPI GetCaretPos(LPPOINT point);
