// The window messages between the status monitor and its pop-ups.
#pragma once

#include "platform/win32.h"

namespace korla::sm {

inline constexpr UINT WM_MONITOR_HIDE = WM_USER + 1;
inline constexpr UINT WM_MONITOR_SHOW = WM_USER + 2;
inline constexpr UINT WM_PRINTER_LIST = WM_USER + 3;
inline constexpr UINT WM_READ_PIPE = WM_USER + 4;
inline constexpr UINT WM_PRINTER_STATUS = WM_USER + 5;
inline constexpr UINT WM_POPUP_CLOSE = WM_USER + 6;
inline constexpr UINT WM_POPUP_REFRESH = WM_USER + 7;
inline constexpr UINT WM_MONITOR_EXIT = WM_USER + 10;
inline constexpr UINT WM_LINK_CLICKED = WM_USER + 101;
inline constexpr UINT WM_TRAY_NOTIFY = 32778;

// The pop-up of a printer is found by this class and the printer's name
// followed by the pop-up title string of the language module.
inline constexpr char16_t kPopupClass[] = u"ShowDlg";
inline constexpr char16_t kPopupProgram[] = u"Wardview.exe";

}  // namespace korla::sm
