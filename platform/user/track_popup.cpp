// TrackPopupMenu: shows a pop-up menu as a window of the menu class and runs
// a loop until the person chooses an item or cancels.
#include "platform/user/track_popup.h"

#include "platform/user/classes.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr UINT kPending = static_cast<UINT>(-2);

struct Tracking {
  HMENU menu = nullptr;
  UINT chosen = kPending;  // the chosen command, 0 when cancelled
};

Tracking* TrackingOf(HWND window) { return reinterpret_cast<Tracking*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void Choose(Tracking& tracking, int index) {
  auto menu = MenuOf(tracking.menu);
  if (!menu) return;
  if (index < 0) {
    tracking.chosen = 0;
    return;
  }
  if (static_cast<std::size_t>(index) >= menu->items.size()) return;
  const auto& item = menu->items[static_cast<std::size_t>(index)];
  if (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)) return;
  tracking.chosen = item.id;
}

void Paint(HWND window, const Tracking& tracking) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  LONG y = 2;
  if (auto menu = MenuOf(tracking.menu)) {
    for (const auto& item : menu->items) {
      if (item.flags & MF_SEPARATOR) {
        RECT line{client.left + 1, y + kSeparatorHeight / 2 - 1, client.right - 1, y + kSeparatorHeight / 2 + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        y += kSeparatorHeight;
        continue;
      }
      SetTextColor(dc, GetSysColor((item.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
      RECT text{client.left + 18, y, client.right - 4, y + kItemHeight};
      DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      if (item.flags & MF_CHECKED) {
        RECT mark{client.left + 6, y + 7, client.left + 11, y + 12};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_MENUTEXT));
      }
      y += kItemHeight;
    }
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Tracking* tracking = TrackingOf(window);
  if (!tracking) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case kChooseMenuItemMessage:
      Choose(*tracking, static_cast<int>(static_cast<INT_PTR>(wParam)));
      return 0;
    case kReadMenuItemsMessage:
      if (auto menu = MenuOf(tracking->menu)) *reinterpret_cast<std::vector<MenuItem>*>(lParam) = menu->items;
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) tracking->chosen = 0;
      if (wParam == VK_RETURN) {
        UINT item = GetMenuDefaultItem(tracking->menu, TRUE, 0);
        if (item != static_cast<UINT>(-1)) Choose(*tracking, static_cast<int>(item));
      }
      return 0;
    case WM_PAINT:
      Paint(window, *tracking);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

const SystemClass kMenuClass(u"#32768", MenuWindowProc, 0, 0x8000);

SIZE MenuSize(HMENU handle) {
  SIZE size{120, 4};
  auto menu = MenuOf(handle);
  HDC dc = GetDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (const auto& item : menu->items) {
    size.cy += (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    SIZE extent{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
    size.cx = std::max<LONG>(size.cx, extent.cx + 40);
  }
  ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
  if (!MenuOf(menu)) return FALSE;
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  SIZE size = MenuSize(menu);
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  else if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  Tracking tracking{menu};
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"#32768", u"", WS_POPUP | WS_BORDER, x, y, size.cx,
                                size.cy, owner, nullptr, nullptr, nullptr);
  if (!window) return FALSE;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tracking));
  HWND focus = GetFocus();
  SetFocus(window);
  ShowWindow(window, SW_SHOWNA);
  MSG message;
  while (tracking.chosen == kPending && IsWindow(window)) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // The menu takes the keyboard while it is tracked.
    if (message.message >= WM_KEYDOWN && message.message <= WM_SYSCHAR) message.hwnd = window;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (IsWindow(window)) DestroyWindow(window);
  if (focus && IsWindow(focus)) SetFocus(focus);
  UINT chosen = tracking.chosen == kPending ? 0 : tracking.chosen;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return chosen != 0;
}
