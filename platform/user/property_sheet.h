// Property sheets and wizards: PropertySheetW, its pages and messages.
#pragma once

#include "platform/user/common_controls.h"
#include "platform/user/dialog.h"

// HPROPSHEETPAGE and the callback types below need these names before the structures themselves
// are defined.
struct PROPSHEETPAGEW;
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
using LPFNPSPCALLBACKW = UINT(CALLBACK*)(HWND, UINT, LPPROPSHEETPAGEW);
using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND, UINT, LPARAM);
// An HPROPSHEETPAGE points at a page object made by CreatePropertySheetPageW; callers use it only
// as a handle.
struct PropertySheetPage;
using HPROPSHEETPAGE = PropertySheetPage*;

// Describes one page. Flags such as PSP_DLGINDIRECT, PSP_USEHICON and PSP_USEICONID choose which
// member of each union is read. The page procedure finds lParam through the pointer to this
// structure that WM_INITDIALOG carries.
struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};
// Pins the 64-bit layout. The two DWORDs fill 8 bytes and five 8-byte slots follow, which puts
// lParam at 48. Five more slots put hActCtx at 88, and the last union ends at 104. A field that is
// added, moved or resized fails the build.
static_assert(sizeof(PROPSHEETPAGEW) == 104 && offsetof(PROPSHEETPAGEW, lParam) == 48 &&
              offsetof(PROPSHEETPAGEW, hActCtx) == 88);

// With PSH_PROPSHEETPAGE, ppsp is an array of nPages page descriptions. Without it, phpage is an
// array of nPages handles, as CommonPropertySheetUIW passes them. PSH_USEHICON selects hIcon and
// PSH_USEICONID selects pszIcon.
struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  void* hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};
// nPages, a 4-byte UINT at 40, is followed by 4 bytes of padding, so nStartPage sits at 48 and
// phpage at 56. Five more 8-byte slots end the structure at 96.
static_assert(sizeof(PROPSHEETHEADERW) == 96 && offsetof(PROPSHEETHEADERW, nStartPage) == 48 &&
              offsetof(PROPSHEETHEADERW, phpage) == 56);

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};

#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_USEFUSIONCONTEXT 0x00004000

#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_WIZARD97 0x01000000
#define PSH_NOCONTEXTHELP 0x02000000

#define PSCB_INITIALIZED 1

// The unsigned subtraction wraps, so PSN_FIRST is the largest UINT minus 199. Each code counts
// down from it; for example, PSN_APPLY is 0U - 202U.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

// These are answers a page stores in DWLP_MSGRESULT. The test stores 1 (PSNRET_INVALID) to refuse
// PSN_KILLACTIVE and PSNRET_NOERROR to accept PSN_APPLY.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// A page sends or posts these to the sheet window, which is its parent.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_SETFINISHTEXTW (WM_USER + 121)

// These bits are ORed into the lParam of PSM_SETWIZBUTTONS. For example, PSWIZB_BACK | PSWIZB_NEXT
// is 3.
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

// These are button indexes, not bits.
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// The ids of a sheet's own controls.
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
// In the tab strip, each page appears as an item titled by its pszTitle.
#define IDC_TABCONTROL 0x3020

// Returns null when no page could be made; the host checks for that before keeping the handle.
WINAPI_EXPORT HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
// The host uses this for pages that were added but never handed to a sheet.
WINAPI_EXPORT BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Returns 1 when a wizard finishes, and -1 for a header with no pages.
WINAPI_EXPORT INT_PTR WINAPI PropertySheetW(const PROPSHEETHEADERW* header);
