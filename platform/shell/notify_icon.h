// The notification area of the shell: Shell_NotifyIconW adds, changes and
// removes icons that stand for a program's window. The machine's tray is kept
// in its runtime folder, so every process (and the automation) sees it; a
// restarted taskbar forgets its icons and broadcasts "TaskbarCreated".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/icon.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIS_HIDDEN 0x00000001

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;
static_assert(sizeof(NOTIFYICONDATAW) == 976 && offsetof(NOTIFYICONDATAW, szTip) == 40 &&
              offsetof(NOTIFYICONDATAW, dwState) == 296 && offsetof(NOTIFYICONDATAW, guidItem) == 952);

WINAPI_EXPORT BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

namespace korla::shell {

struct TrayIcon {
  HWND window = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  bool hasIcon = false;
  // The tray's own copy of the icon, taken when it was given: the caller may
  // destroy its handle right after. Empty for no icon or a handle of no icon.
  gdi::IconPixels picture;
  bool hidden = false;
  std::u16string tip;
};

// The icons of the machine's tray whose windows still exist.
KORLA_EXPORT std::vector<TrayIcon> TrayIcons();
// The taskbar starts over: its icons are gone and every top-level window
// hears "TaskbarCreated".
KORLA_EXPORT void RestartTaskbar();

enum class TrayClick { kLeft, kRight, kDouble };
// The notification area as a person sees it at the right end of the
// taskbar: the icons not hidden in a row of cells, the first at the right,
// each at the small icon size on the taskbar's face. nullptr when no surface
// can be made.
KORLA_EXPORT std::shared_ptr<gdi::Surface> PictureOfTray();

// Clicks the icon of `window` and `id` in the tray as a person would: the
// pointer goes to the icon's place in the tray, and the window gets the icon's callback message
// (wParam the icon's id, lParam the mouse message) for each step of the
// click; waits until the window's thread has handled them. False for an icon
// not there, hidden, or without a callback message.
KORLA_EXPORT bool ClickTrayIcon(HWND window, UINT id, TrayClick click);

}  // namespace korla::shell
