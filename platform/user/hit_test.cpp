#include "platform/user/hit_test.h"

#include <vector>

#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/scroll_bar_layout.h"
#include "platform/user/system_menu.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// How far along the frame a corner of a sizing frame reaches.
constexpr LONG kCornerReach = 18;
constexpr LONG kCaptionHeight = 18;

LRESULT FrameHitTest(const RECT& w, POINT p, LONG frame, bool sizing) {
  if (!sizing) return HTBORDER;
  bool left = p.x < w.left + kCornerReach, right = p.x >= w.right - kCornerReach;
  bool top = p.y < w.top + kCornerReach, bottom = p.y >= w.bottom - kCornerReach;
  bool onLeft = p.x < w.left + frame, onRight = p.x >= w.right - frame;
  bool onTop = p.y < w.top + frame, onBottom = p.y >= w.bottom - frame;
  if ((onTop && left) || (onLeft && top)) return HTTOPLEFT;
  if ((onTop && right) || (onRight && top)) return HTTOPRIGHT;
  if ((onBottom && left) || (onLeft && bottom)) return HTBOTTOMLEFT;
  if ((onBottom && right) || (onRight && bottom)) return HTBOTTOMRIGHT;
  if (onLeft) return HTLEFT;
  if (onRight) return HTRIGHT;
  return onTop ? HTTOP : HTBOTTOM;
}

std::optional<Hit> HitIn(HWND window, POINT screen) {
  RECT client = ClientScreenRect(window);
  if (PtInRect(&client, screen)) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
      RECT rect{};
      if (!(style & WS_VISIBLE) || (style & WS_DISABLED) || !GetWindowRect(child, &rect) || !PtInRect(&rect, screen))
        continue;
      if (auto hit = HitIn(child, screen)) return hit;
    }
  }
  LRESULT code = SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(screen.x, screen.y));
  if (code == HTTRANSPARENT) return std::nullopt;
  return Hit{window, code};
}

}  // namespace

LRESULT DefaultHitTest(HWND window, POINT p) {
  RECT w{};
  if (!GetWindowRect(window, &w) || !PtInRect(&w, p)) return HTNOWHERE;
  RECT client = ClientScreenRect(window);
  if (PtInRect(&client, p)) return HTCLIENT;
  auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  LONG frame = FrameInsets(style, exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)).left;
  if (p.x < w.left + frame || p.x >= w.right - frame || p.y < w.top + frame || p.y >= w.bottom - frame)
    return FrameHitTest(w, p, frame, (style & WS_THICKFRAME) != 0);
  if ((style & WS_CAPTION) == WS_CAPTION && p.y < w.top + frame + kCaptionHeight) {
    if (auto box = CloseBoxRect(window)) {
      // A mirrored window shows its caption, close box included, the other way round.
      POINT at{p.x - w.left, p.y - w.top};
      if (exStyle & WS_EX_LAYOUTRTL) at.x = w.right - w.left - 1 - at.x;
      if (PtInRect(&*box, at)) return HTCLOSE;
    }
    return HTCAPTION;
  }
  auto bars = LayOutScrollBars(window);
  POINT at = ScreenToWindowPoint(window, p);
  if (bars.vertical && PtInRect(&bars.vertical->bar, at)) return HTVSCROLL;
  if (bars.horizontal && PtInRect(&bars.horizontal->bar, at)) return HTHSCROLL;
  return HTBORDER;
}

std::optional<Hit> HitLocal(POINT screen, bool input) {
  std::vector<HWND> candidates;
  {
    std::lock_guard guard(TableLock());
    for (HWND handle : TopLevelWindowsLocked()) {
      auto window = FindWindowLocked(handle);
      if (window && !window->messageOnly && (window->style & WS_VISIBLE) && PtInRect(&window->rect, screen))
        candidates.push_back(handle);
    }
  }
  for (HWND top : candidates) {
    if (!IsWindowEnabled(top)) {
      if (input) return Hit{top, HTERROR};
      continue;
    }
    if (auto hit = HitIn(top, screen)) return hit;
  }
  return std::nullopt;
}

}  // namespace korla::user

using namespace korla::user;

HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  RECT outer{};
  if (!GetWindowRect(parent, &outer)) return nullptr;
  POINT screen = point;
  ClientToScreen(parent, &screen);
  if (!PtInRect(&outer, screen)) return nullptr;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongW(child, GWL_EXSTYLE));
    if (((flags & CWP_SKIPINVISIBLE) && !(style & WS_VISIBLE)) || ((flags & CWP_SKIPDISABLED) && (style & WS_DISABLED)) ||
        ((flags & CWP_SKIPTRANSPARENT) && (exStyle & WS_EX_TRANSPARENT)))
      continue;
    RECT rect{};
    if (GetWindowRect(child, &rect) && PtInRect(&rect, screen)) return child;
  }
  return parent;
}

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }
