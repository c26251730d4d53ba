#include "platform/user/remote_messages.h"

#include <algorithm>
#include <iterator>

namespace korla::user {
namespace {

struct Range {
  UINT first, last;
};

// The system's messages (below WM_USER) whose parameters are numbers,
// handles or points, in order.
constexpr Range kValueMessages[] = {
    {0x0000, 0x0000},  // WM_NULL
    {0x0003, 0x0003},  // WM_MOVE
    {0x0005, 0x0008},  // WM_SIZE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS
    {0x000A, 0x000B},  // WM_ENABLE, WM_SETREDRAW
    {0x000E, 0x0016},  // WM_GETTEXTLENGTH, WM_PAINT, WM_CLOSE ... WM_ENDSESSION
    {0x0018, 0x0018},  // WM_SHOWWINDOW
    {0x001C, 0x0021},  // WM_ACTIVATEAPP ... WM_MOUSEACTIVATE
    {0x0028, 0x0028},  // WM_NEXTDLGCTL
    {0x0030, 0x0031},  // WM_SETFONT, WM_GETFONT
    {0x0050, 0x0051},  // input language changes
    {0x007B, 0x007B},  // WM_CONTEXTMENU
    {0x007E, 0x0080},  // WM_DISPLAYCHANGE, WM_GETICON, WM_SETICON
    {0x0084, 0x0084},  // WM_NCHITTEST
    {0x0086, 0x0086},  // WM_NCACTIVATE
    {0x00A0, 0x00A9},  // the mouse on the non-client area
    {0x00B1, 0x00B1},  // EM_SETSEL
    {0x00B5, 0x00BB},  // EM_SCROLL ... EM_LINEINDEX
    {0x00C1, 0x00C1},  // EM_LINELENGTH
    {0x00C5, 0x00C7},  // EM_LIMITTEXT, EM_CANUNDO, EM_UNDO
    {0x00C9, 0x00C9},  // EM_LINEFROMCHAR
    {0x00CC, 0x00CC},  // EM_SETPASSWORDCHAR
    {0x00CF, 0x00CF},  // EM_SETREADONLY
    {0x00D5, 0x00D7},  // EM_GETLIMITTEXT, EM_POSFROMCHAR, EM_CHARFROMPOS
    {0x00E0, 0x00E2},  // SBM_SETPOS, SBM_GETPOS, SBM_SETRANGE
    {0x00E4, 0x00E4},  // SBM_ENABLE_ARROWS
    {0x00E6, 0x00E6},  // SBM_SETRANGEREDRAW
    {0x00F0, 0x00F8},  // BM_GETCHECK ... BM_SETDONTCLICK
    {0x0100, 0x0109},  // keys and characters
    {0x0111, 0x0112},  // WM_COMMAND, WM_SYSCOMMAND
    {0x0114, 0x0117},  // WM_HSCROLL, WM_VSCROLL, WM_INITMENU, WM_INITMENUPOPUP
    {0x011F, 0x011F},  // WM_MENUSELECT
    {0x0121, 0x0121},  // WM_ENTERIDLE
    {0x0127, 0x0129},  // the keyboard cues' state
    {0x0132, 0x0138},  // WM_CTLCOLOR...
    {0x0141, 0x0142},  // CB_LIMITTEXT, CB_SETEDITSEL
    {0x0144, 0x0144},  // CB_DELETESTRING
    {0x0146, 0x0147},  // CB_GETCOUNT, CB_GETCURSEL
    {0x0149, 0x0149},  // CB_GETLBTEXTLEN
    {0x014B, 0x014B},  // CB_RESETCONTENT
    {0x014E, 0x0151},  // CB_SETCURSEL, CB_SHOWDROPDOWN, CB_GETITEMDATA, CB_SETITEMDATA
    {0x0157, 0x0157},  // CB_GETDROPPEDSTATE
    {0x0170, 0x0173},  // STM_SETICON ... STM_GETIMAGE
    {0x0182, 0x0182},  // LB_DELETESTRING
    {0x0184, 0x0188},  // LB_RESETCONTENT, LB_SETSEL, LB_SETCURSEL, LB_GETSEL, LB_GETCURSEL
    {0x018A, 0x018B},  // LB_GETTEXTLEN, LB_GETCOUNT
    {0x018E, 0x018E},  // LB_GETTOPINDEX
    {0x0190, 0x0190},  // LB_GETSELCOUNT
    {0x0197, 0x0197},  // LB_SETTOPINDEX
    {0x0199, 0x019A},  // LB_GETITEMDATA, LB_SETITEMDATA
    {0x019E, 0x01A1},  // LB_SETCARETINDEX ... LB_GETITEMHEIGHT
    {0x0200, 0x020E},  // the mouse
    {0x0210, 0x0212},  // WM_PARENTNOTIFY, WM_ENTERMENULOOP, WM_EXITMENULOOP
    {0x0215, 0x0215},  // WM_CAPTURECHANGED
    {0x0218, 0x0218},  // WM_POWERBROADCAST
    {0x02A1, 0x02A1},  // WM_MOUSEHOVER
    {0x02A3, 0x02A3},  // WM_MOUSELEAVE
    {0x0300, 0x0304},  // WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO
    {0x0312, 0x0312},  // WM_HOTKEY
    {0x0317, 0x031A},  // WM_PRINT, WM_PRINTCLIENT, WM_APPCOMMAND, WM_THEMECHANGED
};

// Those whose lParam is a pointer unless it is 0: WM_TIMER's procedure,
// WM_DEVICECHANGE's device.
bool ValuesWhenLParamIsZero(UINT message) { return message == WM_TIMER || message == WM_DEVICECHANGE; }

// The common controls' messages (list views, tree views, headers, tabs...),
// most of which carry structures.
bool IsCommonControlMessage(UINT message) { return message >= 0x1000 && message < 0x2000; }

}  // namespace

Crossing CrossingOf(UINT message, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) return lParam ? Crossing::kText : Crossing::kValues;  // the section's name, if any
  if (message == WM_SETTEXT || message == WM_GETTEXT) return Crossing::kText;
  if (message >= WM_USER) return IsCommonControlMessage(message) ? Crossing::kRefused : Crossing::kValues;
  if (ValuesWhenLParamIsZero(message)) return lParam == 0 ? Crossing::kValues : Crossing::kRefused;
  auto after = std::upper_bound(std::begin(kValueMessages), std::end(kValueMessages), message,
                                [](UINT value, const Range& range) { return value < range.first; });
  return after != std::begin(kValueMessages) && message <= std::prev(after)->last ? Crossing::kValues : Crossing::kRefused;
}

}  // namespace korla::user
