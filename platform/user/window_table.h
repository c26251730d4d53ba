// The windows and classes of this process, under one lock.
//
// Window procedures are never called with the lock held: callers copy what
// they need (procedure, handle) and call after unlocking.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCWSTR menuName = nullptr;
  bool system = false;  // registered by the layer, for every module
  int windows = 0;
};

// The parts of a scroll bar, from its top or left end.
enum class ScrollBarPart { kNone, kFirstArrow, kTrackBefore, kThumb, kTrackAfter, kLastArrow };

// A standard scroll bar of a window (SB_HORZ or SB_VERT); shown while the
// window's style has its bit.
struct ScrollBarState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabled = 0;  // ESB_DISABLE_* arrows
  // The part the mouse holds down while the pointer is on it; the thumb while
  // it is dragged, shown at trackPos.
  ScrollBarPart held = ScrollBarPart::kNone;

  // A bar is of use while its page shows less than its whole range.
  bool Needed() const { return max > min && page <= static_cast<UINT>(max - min); }
};

struct Window {
  HWND handle = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  std::u16string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // nullptr for a top-level window
  HWND owner = nullptr;
  bool messageOnly = false;
  std::vector<HWND> children;  // topmost first
  RECT rect{};  // in the parent's client coordinates, or on the screen
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::map<std::u16string, HANDLE> properties;
  HICON bigIcon = nullptr;  // WM_SETICON
  HICON smallIcon = nullptr;
  bool destroying = false;
  bool needsPaint = false;  // WM_PAINT is due
  bool needsErase = false;  // and WM_ERASEBKGND with it
  std::optional<std::array<ScrollBarState, 2>> scrollBars;  // from its first scroll bar on
};

std::mutex& TableLock();

// Under TableLock().
std::shared_ptr<Window> FindWindowLocked(HWND handle);
// The same, setting ERROR_INVALID_WINDOW_HANDLE when the window is gone.
std::shared_ptr<Window> FindWindowLockedOrError(HWND handle);
std::vector<HWND>& TopLevelWindowsLocked();  // topmost first
std::vector<HWND>& SiblingsLocked(const Window& window);
void AddWindowLocked(std::shared_ptr<Window> window);
void RemoveWindowLocked(HWND handle);
std::vector<std::shared_ptr<Window>> WindowsOfThreadLocked(DWORD threadId);

// A new window handle, unique on the machine.
HWND NewWindowHandle();

// Looks a window up, setting ERROR_INVALID_WINDOW_HANDLE when it is gone.
std::shared_ptr<Window> WindowOrError(HWND handle);
// The thread of a window of this process; 0 when there is no such window.
DWORD ThreadOf(HWND handle);

// The width of a standard scroll bar (SM_CXVSCROLL, SM_CYHSCROLL).
inline constexpr LONG kScrollBarWidth = 16;

// The rectangle a window is given for a position and size that any caller may
// ask for: positions and sizes are kept in the 16-bit range that WM_MOVE and
// WM_SIZE carry them in (sizes from 0), so that no edge or offset overflows.
RECT WindowRectOf(int x, int y, int width, int height);

// How far in from each side of its window rectangle a window of these styles
// has its client area: frame, caption and edges, and with ClientInsets also
// the scroll bars its style shows.
RECT FrameInsets(DWORD style, DWORD exStyle);
RECT ClientInsets(DWORD style, DWORD exStyle);
// Under TableLock(): the window's rectangle and its client area on the
// screen. A child of a right-to-left (mirrored) parent keeps its rectangle in
// the parent's mirrored client coordinates, whose x axis runs leftwards from
// the client area's right edge.
RECT ScreenRectLocked(const Window& window);
RECT ClientScreenRectLocked(const Window& window);
// The client area on the screen, taking the lock; empty for a window that is gone.
RECT ClientScreenRect(HWND handle);
// A point of the screen in the window's client coordinates (mirrored for a mirrored window).
POINT ClientPointLocked(const Window& window, POINT screen);
inline bool Mirrored(const Window& window) { return (window.exStyle & WS_EX_LAYOUTRTL) != 0; }

}  // namespace korla::user
