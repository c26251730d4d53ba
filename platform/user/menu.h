// Menus: menus from resources or made in code, their items' states, default
// items, and pop-up menus tracked until the person chooses.
#pragma once

#include "platform/resources/resources.h"
#include "platform/user/user_types.h"

#define MF_STRING 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_CHECKED 0x00000008u
#define MF_POPUP 0x00000010u
#define MF_SEPARATOR 0x00000800u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_ENABLED 0x00000000u
#define MF_UNCHECKED 0x00000000u
#define MF_DEFAULT 0x00001000u
#define MFT_SEPARATOR MF_SEPARATOR
#define MFS_GRAYED 0x00000003u
#define MFS_CHECKED MF_CHECKED
#define MFS_DEFAULT MF_DEFAULT

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

#define GMDI_USEDISABLED 0x0001u

WINAPI_EXPORT HMENU WINAPI CreateMenu();
WINAPI_EXPORT HMENU WINAPI CreatePopupMenu();
WINAPI_EXPORT BOOL WINAPI DestroyMenu(HMENU menu);
WINAPI_EXPORT HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name);
WINAPI_EXPORT BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
WINAPI_EXPORT BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
WINAPI_EXPORT HMENU WINAPI GetSubMenu(HMENU menu, int position);
WINAPI_EXPORT int WINAPI GetMenuItemCount(HMENU menu);
WINAPI_EXPORT UINT WINAPI GetMenuItemID(HMENU menu, int position);
WINAPI_EXPORT UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
WINAPI_EXPORT int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags);
WINAPI_EXPORT DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
WINAPI_EXPORT BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
WINAPI_EXPORT BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
WINAPI_EXPORT UINT WINAPI GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
WINAPI_EXPORT BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
WINAPI_EXPORT BOOL WINAPI IsMenu(HMENU menu);
