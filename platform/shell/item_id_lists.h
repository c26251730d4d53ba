// Shell ID lists of file-system folders. Ours hold one item, the folder's
// Windows path, before the zero-sized end; they come from the COM task
// allocator (CoTaskMemFree or ILFree releases them).
#pragma once

#include "platform/kernel/types.h"

struct SHITEMID {
  USHORT cb;  // size of the item, cb included
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PIDLIST_RELATIVE = ITEMIDLIST*;

// S_OK with a new list; E_INVALIDARG for an unknown folder or no out pointer;
// a missing folder fails as SHGetFolderPathW does. *list is nullptr on failure.
WINAPI_EXPORT HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list);
// The file-system path of a list (MAX_PATH characters); the empty list is the
// desktop. FALSE, with an empty path, for a list that names no folder.
WINAPI_EXPORT BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
WINAPI_EXPORT void WINAPI ILFree(PIDLIST_RELATIVE list);
