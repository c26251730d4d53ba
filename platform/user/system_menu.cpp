// The window menu: a copy per window that GetSystemMenu makes on first use,
// the standard items for a window's style otherwise, and the close box on the
// caption that acts and shows as the Close item says.
#include "platform/user/system_menu.h"

#include <mutex>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/kernel/system_texts.h"
#include "platform/user/capture_loop.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// The classic caption: 18 pixels high, the close box 16 by 14 two pixels in
// from its right end and top.
constexpr LONG kCaptionHeight = 18;
constexpr LONG kBoxWidth = 16, kBoxHeight = 14, kBoxInset = 2;

std::mutex& CopiesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::unordered_map<HWND, HMENU>& Copies() {
  static auto* copies = new std::unordered_map<HWND, HMENU>;
  return *copies;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// The standard window menu: what a window of this style can do, Close last and
// the default item.
std::vector<MenuItem> StandardItems(HWND window) {
  DWORD style = StyleOf(window);
  bool boxes = style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  bool restorable = IsIconic(window) || IsZoomed(window);
  std::vector<MenuItem> items;
  using enum system_texts::Text;
  auto add = [&](UINT id, system_texts::Text text, bool enabled) {
    items.push_back(MenuItem{enabled ? 0u : MF_GRAYED, id, nullptr, std::u16string(system_texts::Of(text))});
  };
  if (boxes) add(SC_RESTORE, kRestore, restorable);
  add(SC_MOVE, kMove, !IsZoomed(window));
  if (style & WS_THICKFRAME) add(SC_SIZE, kSize, !restorable);
  if (style & WS_MINIMIZEBOX) add(SC_MINIMIZE, kMinimize, !IsIconic(window));
  if (style & WS_MAXIMIZEBOX) add(SC_MAXIMIZE, kMaximize, !IsZoomed(window));
  items.push_back(MenuItem{MF_SEPARATOR, 0, nullptr, {}});
  items.push_back(MenuItem{MF_DEFAULT, SC_CLOSE, nullptr, std::u16string(system_texts::Of(kCloseWindow))});
  return items;
}

HMENU CopyOf(HWND window) {
  std::lock_guard guard(CopiesLock());
  auto it = Copies().find(window);
  return it == Copies().end() ? nullptr : it->second;
}

}  // namespace

std::vector<MenuItem> SystemMenuItems(HWND window) {
  if (!(StyleOf(window) & WS_SYSMENU)) return {};
  if (HMENU copy = CopyOf(window))
    if (auto menu = MenuOf(copy)) return menu->items;
  return StandardItems(window);
}

bool CloseEnabled(HWND window) {
  for (const MenuItem& item : SystemMenuItems(window))
    if (item.id == SC_CLOSE && !(item.flags & MF_SEPARATOR)) return !(item.flags & (MF_GRAYED | MF_DISABLED));
  return false;
}

std::optional<RECT> CloseBoxRect(HWND window) {
  DWORD style = StyleOf(window);
  if ((style & WS_CAPTION) != WS_CAPTION || !(style & WS_SYSMENU)) return std::nullopt;
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return std::nullopt;
  LONG frame = FrameInsets(style, static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)).left;
  LONG right = rect.right - rect.left - frame - kBoxInset, top = frame + (kCaptionHeight - kBoxHeight) / 2;
  return RECT{right - kBoxWidth, top, right, top + kBoxHeight};
}

void DrawCloseBox(HDC dc, const RECT& box, bool enabled) {
  RECT face = box;
  FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &face, EDGE_RAISED, BF_RECT);
  // The cross: two strokes two pixels wide, 8 by 7 pixels; grey with a light
  // shadow while Close is grayed, as the classic look shows what is disabled.
  LONG left = box.left + 4, top = box.top + 3;
  auto cross = [&](LONG dx, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    for (LONG thick = 0; thick < 2; ++thick) {
      MoveToEx(dc, left + dx + thick, top + dx, nullptr);
      LineTo(dc, left + dx + thick + 7, top + dx + 7);
      MoveToEx(dc, left + dx + thick + 6, top + dx, nullptr);
      LineTo(dc, left + dx + thick - 1, top + dx + 7);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  if (!enabled) cross(1, GetSysColor(COLOR_BTNHIGHLIGHT));
  cross(0, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void TrackCloseBox(HWND window) {
  if (!CloseEnabled(window)) return;
  POINT released{};
  RunCaptureLoop(window, [&](const MSG& message) {
    released = message.pt;
    return message.message == WM_LBUTTONUP ? CaptureStep::kEnd : CaptureStep::kGoOn;
  });
  if (SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(released.x, released.y)) == HTCLOSE && CloseEnabled(window))
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, MAKELONG(released.x, released.y));
}

void DestroySystemMenu(HWND window) {
  HMENU copy = nullptr;
  {
    std::lock_guard guard(CopiesLock());
    if (auto it = Copies().find(window); it != Copies().end()) {
      copy = it->second;
      Copies().erase(it);
    }
  }
  if (copy) DestroyMenu(copy);
}

}  // namespace korla::user

using namespace korla::user;

HMENU WINAPI GetSystemMenu(HWND window, BOOL revert) {
  if (!korla::user::ThreadOf(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (revert) {
    DestroySystemMenu(window);
    return nullptr;
  }
  if (HMENU copy = CopyOf(window)) return copy;
  if (!(StyleOf(window) & WS_SYSMENU)) return nullptr;
  HMENU copy = CreatePopupMenu();
  MenuOf(copy)->items = StandardItems(window);
  std::lock_guard guard(CopiesLock());
  auto [it, made] = Copies().emplace(window, copy);
  if (!made) DestroyMenu(copy);  // another thread made it first
  return it->second;
}
