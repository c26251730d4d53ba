// DefWindowProcW: what a window does with a message its procedure leaves alone.
#include <utility>

#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/default_mouse.h"
#include "platform/user/keyboard.h"
#include "platform/user/mouse.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

void SetText(HWND handle, LPCWSTR value) {
  std::lock_guard guard(TableLock());
  if (auto window = FindWindowLocked(handle)) window->text = value && !IS_INTRESOURCE(value) ? text::View(value) : u"";
}

LRESULT CopyText(HWND handle, WPARAM size, LPWSTR buffer) {
  if (!buffer || size == 0) return 0;
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return 0;
  return static_cast<LRESULT>(text::CopyTruncated(window->text, buffer, size));
}

// The class's background brush: a brush, or a system colour index plus one.
LRESULT EraseWithClassBrush(HWND handle, HDC dc) {
  HBRUSH brush = nullptr;
  {
    std::lock_guard guard(TableLock());
    auto window = FindWindowLocked(handle);
    if (!window) return 0;
    brush = window->windowClass->background;
  }
  if (!brush) return 0;
  auto index = reinterpret_cast<ULONG_PTR>(brush);
  if (index <= COLOR_GRADIENTINACTIVECAPTION + 1) brush = GetSysColorBrush(static_cast<int>(index) - 1);
  RECT client{};
  GetClientRect(handle, &client);
  FillRect(dc, &client, brush);
  return 1;
}

// WM_SETICON keeps a window's big and small icons and gives the one replaced.
LRESULT SetIcon(HWND handle, WPARAM which, HICON icon) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return 0;
  return reinterpret_cast<LRESULT>(std::exchange(which == ICON_BIG ? window->bigIcon : window->smallIcon, icon));
}

// WM_GETICON: the icon set; ICON_SMALL2 falls back on the class's small
// icon, then on the big icons, as the caption would show.
LRESULT GetIcon(HWND handle, WPARAM which) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return 0;
  HICON icon = which == ICON_BIG ? window->bigIcon : window->smallIcon;
  if (which == ICON_SMALL2)
    for (HICON fallback : {window->windowClass->smallIcon, window->bigIcon, window->windowClass->icon})
      if (!icon) icon = fallback;
  return reinterpret_cast<LRESULT>(icon);
}

LRESULT ControlColors(HDC dc, int background, int text) {
  SetBkColor(dc, GetSysColor(background));
  SetTextColor(dc, GetSysColor(text));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto answer = DefaultMouseMessage(window, message, wParam, lParam)) return *answer;
  switch (message) {
    case WM_NCCREATE:
      SetText(window, reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpszName);
      return TRUE;
    case WM_SETTEXT:
      SetText(window, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return CopyText(window, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: {
      std::lock_guard guard(TableLock());
      auto found = FindWindowLocked(window);
      return found ? static_cast<LRESULT>(found->text.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!(position->flags & SWP_NOMOVE)) SendMessageW(window, WM_MOVE, 0, MAKELONG(position->x, position->y));
      if (!(position->flags & SWP_NOSIZE)) {
        RECT client{};
        GetClientRect(window, &client);
        SendMessageW(window, WM_SIZE, 0, MAKELONG(client.right, client.bottom));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window)) SetFocus(window);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return EraseWithClassBrush(window, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return ControlColors(reinterpret_cast<HDC>(wParam), COLOR_WINDOW, COLOR_WINDOWTEXT);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ControlColors(reinterpret_cast<HDC>(wParam), COLOR_BTNFACE, COLOR_BTNTEXT);
    case WM_SETICON:
      return SetIcon(window, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON:
      return GetIcon(window, wParam);
    case WM_QUERYDRAGICON:
      return static_cast<LRESULT>(GetClassLongPtrW(window, GCLP_HICON));
    case kKeyF1Message: {
      // Help about the window that has the focus, wherever the pointer is.
      HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(window), window, 0, {}};
      GetCursorPos(&help.MousePos);
      SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
      if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return SendMessageW(GetParent(window), message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}
