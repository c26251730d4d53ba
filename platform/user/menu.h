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
#define MFT_STRING MF_STRING
#define MFS_ENABLED MF_ENABLED
#define MFS_DISABLED MFS_GRAYED
#define MFS_UNCHECKED MF_UNCHECKED

#define MIIM_STATE 0x0001u
#define MIIM_ID 0x0002u
#define MIIM_SUBMENU 0x0004u
#define MIIM_TYPE 0x0010u
#define MIIM_DATA 0x0020u
#define MIIM_STRING 0x0040u
#define MIIM_FTYPE 0x0100u

#define ERROR_MENU_ITEM_NOT_FOUND 1456L

// A menu item as GetMenuItemInfoW and SetMenuItemInfoW read and write it (of
// the check-mark and item bitmaps, which this window system does not draw,
// nothing is kept).
struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;
static_assert(sizeof(MENUITEMINFOW) == 80 && offsetof(MENUITEMINFOW, hSubMenu) == 24 && offsetof(MENUITEMINFOW, dwItemData) == 48 &&
              offsetof(MENUITEMINFOW, dwTypeData) == 56 && offsetof(MENUITEMINFOW, cch) == 64 && offsetof(MENUITEMINFOW, hbmpItem) == 72);

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

#define GMDI_USEDISABLED 0x0001u

// WM_SYSCOMMAND commands of the window menu (SC_MOVE is with the mouse's)
#define SC_SIZE 0xF000
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

WINAPI_EXPORT HMENU WINAPI CreateMenu();
WINAPI_EXPORT HMENU WINAPI CreatePopupMenu();
WINAPI_EXPORT BOOL WINAPI DestroyMenu(HMENU menu);
WINAPI_EXPORT HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name);
WINAPI_EXPORT BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
WINAPI_EXPORT BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
// Replaces an item (a sub-menu it opened is destroyed unless it stays).
WINAPI_EXPORT BOOL WINAPI ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newId, LPCWSTR text);
WINAPI_EXPORT BOOL WINAPI GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
WINAPI_EXPORT BOOL WINAPI SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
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
// The window's own copy of its window menu, made from the standard one on
// first use; with `revert`, the copy is destroyed and nullptr returned.
WINAPI_EXPORT HMENU WINAPI GetSystemMenu(HWND window, BOOL revert);
