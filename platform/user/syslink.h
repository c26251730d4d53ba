// The link control ("SysLink"): text with links marked <a href="..." id="...">;
// a click on a link (NM_CLICK) or Enter (NM_RETURN) tells the parent which
// link it was. The control opens nothing itself.
#pragma once

#include "platform/user/common_controls.h"

#define WC_LINK u"SysLink"

#define MAX_LINKID_TEXT 48
#define L_MAX_URL_LENGTH (2048 + 32 + sizeof("://"))

#define LIF_ITEMINDEX 0x00000001
#define LIF_STATE 0x00000002
#define LIF_ITEMID 0x00000004
#define LIF_URL 0x00000008

struct LITEM {
  UINT mask;
  int iLink;
  UINT state;
  UINT stateMask;
  WCHAR szID[MAX_LINKID_TEXT];
  WCHAR szUrl[L_MAX_URL_LENGTH];
};
static_assert(sizeof(LITEM) == 4280 && offsetof(LITEM, szUrl) == 112);

struct NMLINK {
  NMHDR hdr;
  LITEM item;
};
static_assert(sizeof(NMLINK) == 4304);

namespace korla::user {
// Private: the rectangle (lParam, RECT*) of link wParam, for the automation's
// clicks; FALSE when there is no such link.
inline constexpr UINT kLinkRectMessage = 0x03F6;
}  // namespace korla::user
