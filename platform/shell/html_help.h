// HtmlHelpW: the help viewer is not part of the machine. Each call is
// recorded in the machine's debug log as one line, "HtmlHelp <command>
// <file> <data>" (the file and data left out when the call has none), and
// answered as the viewer answers when it opens no window: with no window.
#pragma once

#include "platform/kernel/types.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_FINDER 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_GET_WIN_HANDLE 0x0006
#define HH_DISPLAY_TEXT_POPUP 0x000E
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_CLOSE_ALL 0x0012
#define HH_ALINK_LOOKUP 0x0013
#define HH_KEYWORD_LOOKUP 0x000D
#define HH_INITIALIZE 0x001C
#define HH_UNINITIALIZE 0x001D

WINAPI_EXPORT HWND WINAPI HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
