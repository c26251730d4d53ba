// Show state, enabled state, position, size and z-order of windows. A window
// keeps its rectangle in its parent's client coordinates (on the screen for a
// top-level window); nothing is drawn until a picture is asked for.
#include <algorithm>

#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// A handle that is not in the table counts as not topmost.
bool IsTopmostLocked(HWND handle) {
  auto window = FindWindowLocked(handle);
  return window && (window->exStyle & WS_EX_TOPMOST);
}

// Under TableLock(): moves `window` in its sibling list as SetWindowPos's
// insertAfter asks; topmost windows stay ahead of the others.
void PlaceLocked(Window& window, HWND insertAfter) {
  // The window is taken out first so that its old place counts neither as the first ordinary
  // window nor as the window to insert after. With siblings [T, A, B] where only T is topmost,
  // HWND_TOP puts an ordinary C at [T, C, A, B], and HWND_TOPMOST puts it at [C, T, A, B].
  auto& siblings = SiblingsLocked(window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
  if (insertAfter == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
  if (insertAfter == HWND_NOTOPMOST) window.exStyle &= ~WS_EX_TOPMOST;
  auto firstOrdinary = std::find_if(siblings.begin(), siblings.end(), [](HWND h) { return !IsTopmostLocked(h); });
  auto at = (window.exStyle & WS_EX_TOPMOST) ? siblings.begin() : firstOrdinary;
  // HWND_BOTTOM puts the window last even when it is topmost; an `insertAfter` not among the
  // siblings leaves the place chosen above.
  if (insertAfter == HWND_BOTTOM) {
    at = siblings.end();
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
    if (after != siblings.end()) at = after + 1;
  }
  siblings.insert(at, window.handle);
}

bool IsTopLevel(HWND handle) { return !(GetWindowLongW(handle, GWL_STYLE) & WS_CHILD); }

}  // namespace
}  // namespace korla::user

using namespace korla::user;

// Returns whether the window was visible before, not whether the call worked.
BOOL WINAPI ShowWindow(HWND handle, int command) {
  if (remote::OwnerOf(handle)) return remote::Show(handle, command);
  auto window = WindowOrError(handle);
  if (!window) return FALSE;
  bool show = command != SW_HIDE;
  bool wasVisible;
  {
    std::lock_guard guard(TableLock());
    // The lock is held only while reading and writing the style, so WM_SHOWWINDOW is sent without
    // it.
    wasVisible = window->style & WS_VISIBLE;
  }
  if (show != wasVisible) SendMessageW(handle, WM_SHOWWINDOW, show, 0);
  if (show && !wasVisible) RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  {
    std::lock_guard guard(TableLock());
    window->style = show ? window->style | WS_VISIBLE : window->style & ~WS_VISIBLE;
    // The minimise and maximise bits change only for these commands; SW_HIDE and the others leave
    // them.
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
      window->style = (window->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    else if (command == SW_MAXIMIZE)
      window->style = (window->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL)
      window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  }
  bool activates = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
                   command == SW_RESTORE || command == SW_SHOWDEFAULT;
  // Only top-level windows change activation; hiding the active one hands activation to its owner,
  // which may be null.
  if (IsTopLevel(handle)) {
    if (activates)
      SetActiveWindow(handle);
    else if (!show && GetActiveWindow() == handle)
      SetActiveWindow(GetWindow(handle, GW_OWNER));
  }
  return wasVisible;
}

BOOL WINAPI IsWindowVisible(HWND handle) {
  if (remote::OwnerOf(handle)) {
    auto info = remote::Info(handle);
    return info && info->visible;
  }
  std::lock_guard guard(TableLock());
  // Visible only when the window and every ancestor up to a top-level window have WS_VISIBLE; a
  // parent missing from the table gives FALSE.
  for (auto window = FindWindowLocked(handle); window; window = window->parent ? FindWindowLocked(window->parent) : nullptr) {
    if (!(window->style & WS_VISIBLE)) return FALSE;
    if (!window->parent) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
  auto window = WindowOrError(handle);
  if (!window) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard guard(TableLock());
    wasDisabled = window->style & WS_DISABLED;
    window->style = enable ? window->style & ~WS_DISABLED : window->style | WS_DISABLED;
  }
  // Nothing more happens when the state did not change: no focus change and no WM_ENABLE.
  if (wasDisabled == !enable) return wasDisabled;
  if (!enable) {
    HWND focus = GetFocus();
    // Disabling the focused window or one of its descendants takes the focus away.
    if (focus == handle || IsChild(handle, focus)) SetFocus(nullptr);
  }
  SendMessageW(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND handle) {
  if (remote::OwnerOf(handle)) {
    auto info = remote::Info(handle);
    return info && info->enabled;
  }
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  return window && !(window->style & WS_DISABLED);
}

BOOL WINAPI IsIconic(HWND handle) { return (GetWindowLongW(handle, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL WINAPI IsZoomed(HWND handle) { return (GetWindowLongW(handle, GWL_STYLE) & WS_MAXIMIZE) != 0; }

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  if (remote::OwnerOf(handle)) return remote::SetPosition(handle, insertAfter, x, y, width, height, flags);
  auto window = WindowOrError(handle);
  if (!window) return FALSE;
  // Missing parts are filled from the current rectangle before WM_WINDOWPOSCHANGING, so the
  // handler sees and may change a complete position, which is then applied.
  WINDOWPOS position{handle, insertAfter, x, y, width, height, flags};
  {
    std::lock_guard guard(TableLock());
    if (flags & SWP_NOMOVE) {
      position.x = window->rect.left;
      position.y = window->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      position.cx = window->rect.right - window->rect.left;
      position.cy = window->rect.bottom - window->rect.top;
    }
  }
  if (!(flags & SWP_NOSENDCHANGING))
    SendMessageW(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
  {
    std::lock_guard guard(TableLock());
    // The window may have been destroyed while the message was handled, so it is looked up again.
    if (!FindWindowLocked(handle)) return FALSE;
    window->rect = WindowRectOf(position.x, position.y, position.cx, position.cy);
    if (!(position.flags & SWP_NOZORDER)) PlaceLocked(*window, position.hwndInsertAfter);
    if (position.flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (position.flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
  }
  SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  // Activation follows the caller's flags, not any the handler changed.
  if (!(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && IsTopLevel(handle)) SetActiveWindow(handle);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
  // MoveWindow keeps the z-order and the active window.
  return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND handle) { return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
  if (remote::OwnerOf(handle)) {
    auto info = remote::Info(handle);
    if (!info || !rect) {
      if (info) SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *rect = info->rect;
    return TRUE;
  }
  // The rectangle comes from the table under the lock; a missing window and a missing pointer set
  // different errors.
  std::unique_lock lock(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window || !rect) {
    lock.unlock();
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ScreenRectLocked(*window);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
  std::unique_lock lock(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window || !rect) {
    lock.unlock();
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT insets = ClientInsets(window->style, window->exStyle);
  LONG width = window->rect.right - window->rect.left - insets.left - insets.right;
  LONG height = window->rect.bottom - window->rect.top - insets.top - insets.bottom;
  *rect = RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
  return TRUE;
}

// A window's client x runs rightwards from the client area's left edge, or
// leftwards from its right edge when the window is mirrored; the screen is
// never mirrored. As on Windows, the answer's low word is what is added to each
// x, which is then negated when exactly one side is mirrored; two points are
// a rectangle then, and its left and right change places.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // A null handle stands for the screen, an origin at 0,0 with rightward x.
  std::unique_lock lock(TableLock());
  struct Axis {
    LONG originX = 0, originY = 0;
    int sign = 1;
  } axes[2];
  HWND handles[2] = {from, to};
  for (int i = 0; i < 2; ++i) {
    if (!handles[i]) continue;
    auto window = FindWindowLockedOrError(handles[i]);
    // An unknown handle gives 0 before any point has moved.
    if (!window) return 0;
    RECT client = ClientScreenRectLocked(*window);
    bool mirrored = Mirrored(*window);
    axes[i] = Axis{mirrored ? client.right : client.left, client.top, mirrored ? -1 : 1};
  }
  const Axis& a = axes[0];
  const Axis& b = axes[1];
  // From an unmirrored window whose client area starts at screen (100,50) to the screen, dx is 100
  // and dy 50, so (10,5) becomes (110,55). From a mirrored one whose client area ends at screen x
  // 300, dx is -300 and x becomes -(10 - 300) = 290.
  LONG dx = a.sign * (a.originX - b.originX), dy = a.originY - b.originY;
  bool flipped = a.sign != b.sign;
  for (UINT i = 0; i < count; ++i) {
    points[i].x = flipped ? -(points[i].x + dx) : points[i].x + dx;
    points[i].y += dy;
  }
  // With one side mirrored a rectangle's left and right would change places, so two points are
  // swapped back.
  if (flipped && count == 2) std::swap(points[0].x, points[1].x);
  // Cleared so a caller can tell a zero offset from a failure.
  SetLastError(0);
  // Each offset is cut to 16 bits, so -300 comes back as its two's-complement word.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
  if (!point) return FALSE;
  // A zero answer with no error is a zero offset, which still counts as success.
  return MapWindowPoints(handle, nullptr, point, 1) != 0 || GetLastError() == 0;
}

BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
  if (!point) return FALSE;
  return MapWindowPoints(nullptr, handle, point, 1) != 0 || GetLastError() == 0;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT insets = FrameInsets(style, exStyle);  // scroll bars are not counted
  rect->left -= insets.left;
  // A menu adds 19 pixels above the frame.
  rect->top -= insets.top + (menu ? 19 : 0);
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

// The right and bottom edges lie outside the rectangle.
BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
  // A null rectangle holds no point; for {0,0,10,10}, (9,9) is inside and (10,5) is not.
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
