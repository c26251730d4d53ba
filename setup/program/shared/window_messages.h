// Setup's private window messages.
#pragma once

#include "platform/win32.h"

// Posted to the install page by the install thread, and to the search page
// by its search thread.
inline constexpr UINT WM_INSTALL_PROGRESS = 0x603;
// Posted to the refresh pop-up by its search thread.
inline constexpr UINT WM_SEARCH_FINISHED = 0xB41;
// Posted to the uninstall progress page by the uninstall thread.
inline constexpr UINT WM_UNINSTALL_PROGRESS = 0x847;
// Posted by the Wi-Fi program when it has finished.
inline constexpr UINT WM_WIFI_FINISHED = 1051;
// Sent by the installer's frame to its choice page: select the model whose
// name the LPARAM points at (a null name selects nothing).
inline constexpr UINT WM_SELECT_MODEL = WM_APP + 1;
