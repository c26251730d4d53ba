// The header control ("SysHeader32"): a row of column titles; a click on one
// tells the parent (HDN_ITEMCLICKW).
#pragma once

#include "platform/user/common_controls.h"

#define WC_HEADERW u"SysHeader32"

#define HDS_BUTTONS 0x0002

#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)

#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)

struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
static_assert(sizeof(HDITEMW) == 72 && offsetof(HDITEMW, cchTextMax) == 24 && offsetof(HDITEMW, lParam) == 32);

struct NMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
};
static_assert(sizeof(NMHEADERW) == 40);
