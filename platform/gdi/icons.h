// Icons: made from bitmaps, asked for their bitmaps, copied, destroyed and drawn.
#pragma once

#include "platform/gdi/gdi_types.h"

// DrawIconEx
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;
static_assert(sizeof(ICONINFO) == 32 && offsetof(ICONINFO, hbmMask) == 16 && offsetof(ICONINFO, hbmColor) == 24);

// The bitmaps are copied: the caller keeps and deletes its own. A 32-bit
// colour bitmap with any non-zero alpha byte is drawn blended by its alpha.
// Without a colour bitmap, the mask holds the AND mask over the XOR image.
WINAPI_EXPORT HICON WINAPI CreateIconIndirect(PICONINFO info);
// Gives new bitmaps that the caller deletes: a 32-bit colour bitmap and a monochrome mask.
WINAPI_EXPORT BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info);
WINAPI_EXPORT HICON WINAPI CopyIcon(HICON icon);
// Shared icons survive: TRUE, and the handle stays valid.
WINAPI_EXPORT BOOL WINAPI DestroyIcon(HICON icon);
// At the system's icon size (32 x 32), the icon stretched to it.
WINAPI_EXPORT BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
// cx or cy 0: the icon's own size, or the system's with DI_DEFAULTSIZE. With
// a brush, the icon is drawn over a rectangle filled with it. The frame index
// of animated cursors is ignored.
WINAPI_EXPORT BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background, UINT flags);
