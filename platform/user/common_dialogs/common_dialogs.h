// The common dialogs: choosing a file to open (GetOpenFileNameW) and a colour
// (ChooseColorW), with CommDlgExtendedError telling why one returned FALSE.
// Their templates live in comdlg32.dll; the control ids are in dialog_ids.h.
#pragma once

#include "platform/user/user_types.h"

// CommDlgExtendedError codes
#define CDERR_DIALOGFAILURE 0xFFFF
// GetOpenFileNameW sets this when lStructSize is neither sizeof(OPENFILENAMEW) nor
// OPENFILENAME_SIZE_VERSION_400W.
#define CDERR_STRUCTSIZE 0x0001
// GetOpenFileNameW sets this for a null structure, a null lpstrFile or a zero nMaxFile.
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
// RunDialog sets this when comdlg32.dll is not loaded or gives no such template.
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
// The dialog then ends with FALSE, and the first character of lpstrFile holds the length needed,
// terminator included, capped at 0xFFFF.
#define FNERR_BUFFERTOOSMALL 0x3003

using LPOFNHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using LPCCHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// GetOpenFileNameW reads and writes the caller's structure in place and keeps a pointer to it for
// the whole run.
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of NUL-ended description and pattern strings, with patterns split at ';'. An empty
  // description, or one without a pattern, ends the list.
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  // A one-based index into lpstrFilter, or 0 for the custom filter. It picks the starting type and
  // is written back on OK.
  DWORD nFilterIndex;
  // On entry, a starting name or path; on OK, the full path. nMaxFile counts characters including
  // the terminator.
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  // For C:\a\b.txt, nFileOffset is 5 and nFileExtension is 7. With no dot the extension offset is
  // the path length, and it is 0 when the name ends in a dot.
  WORD nFileOffset;
  WORD nFileExtension;
  // Added after a dot to a typed name that has no dot and does not exist.
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
// Fixes the size and the offsets the code relies on. GetOpenFileNameW accepts an lStructSize of
// 152 or 136 only.
static_assert(sizeof(OPENFILENAMEW) == 152);
static_assert(offsetof(OPENFILENAMEW, lpstrFilter) == 24 && offsetof(OPENFILENAMEW, nMaxCustFilter) == 40 &&
              offsetof(OPENFILENAMEW, nFilterIndex) == 44 && offsetof(OPENFILENAMEW, lpstrFile) == 48 &&
              offsetof(OPENFILENAMEW, nMaxFile) == 56 && offsetof(OPENFILENAMEW, lpstrFileTitle) == 64 &&
              offsetof(OPENFILENAMEW, lpstrInitialDir) == 80 && offsetof(OPENFILENAMEW, lpstrTitle) == 88 &&
              offsetof(OPENFILENAMEW, Flags) == 96 && offsetof(OPENFILENAMEW, nFileOffset) == 100 &&
              offsetof(OPENFILENAMEW, nFileExtension) == 102 && offsetof(OPENFILENAMEW, lpstrDefExt) == 104 &&
              offsetof(OPENFILENAMEW, lpTemplateName) == 128 && offsetof(OPENFILENAMEW, FlagsEx) == 148);
// The size of the structure before pvReserved, which callers may also give.
#define OPENFILENAME_SIZE_VERSION_400W 136

// Sets the check box at the start. Unless OFN_HIDEREADONLY is given, OK sets or clears this flag
// from the box.
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
// Cleared on OK, then set when lpstrDefExt is given and differs from the chosen extension,
// ignoring case.
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// Sent to the owner when the person presses Help (OFN_SHOWHELP, CC_SHOWHELP).
#define HELPMSGSTRINGW u"commdlg_help"

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;
static_assert(sizeof(CHOOSECOLORW) == 72 && offsetof(CHOOSECOLORW, rgbResult) == 24 &&
              offsetof(CHOOSECOLORW, lpCustColors) == 32 && offsetof(CHOOSECOLORW, Flags) == 40 &&
              offsetof(CHOOSECOLORW, lpTemplateName) == 64);

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

WINAPI_EXPORT BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn);
WINAPI_EXPORT BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc);
WINAPI_EXPORT DWORD WINAPI CommDlgExtendedError();
