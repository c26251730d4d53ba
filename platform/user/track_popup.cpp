// TrackPopupMenu: shows a pop-up menu as a window of the menu class and runs
// a loop until the person chooses an item or cancels. An item that opens a
// sub-menu shows it in a window of its own beside the item (a cascade) when
// it is clicked, hovered for the menu delay, or entered with the keyboard.
#include "platform/user/track_popup.h"

#include <memory>

#include "platform/user/arrow_glyph.h"
#include "platform/user/classes.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/modal_loop.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kTop = 2;
constexpr UINT kPending = static_cast<UINT>(-2);
// Machine milliseconds the mouse rests on an item before its sub-menu opens
// (or another one closes), Windows' default menu delay.
constexpr UINT kShowDelay = 400;
constexpr UINT_PTR kHoverTimer = 1;

struct Tracking;

// One open menu window: the tracked menu, or a sub-menu cascading from the level before.
struct Level {
  Tracking* tracking = nullptr;
  HMENU menu = nullptr;
  HWND window = nullptr;
  int hot = -1;     // the item under the mouse or chosen with the keys
  int opened = -1;  // the item whose sub-menu is open
};

struct Tracking {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<std::unique_ptr<Level>> levels;
  UINT chosen = kPending;  // the chosen command, 0 when cancelled
};

Level* LevelOf(HWND window) { return reinterpret_cast<Level*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

bool Selectable(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

LONG HeightOf(const MenuItem& item) { return (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight; }

// The item at a client y, or -1.
int ItemAt(const Menu& menu, LONG y) {
  LONG top = kTop;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    LONG height = HeightOf(menu.items[i]);
    if (y >= top && y < top + height) return static_cast<int>(i);
    top += height;
  }
  return -1;
}

LONG ItemTop(const Menu& menu, int index) {
  LONG top = kTop;
  for (int i = 0; i < index; ++i) top += HeightOf(menu.items[static_cast<std::size_t>(i)]);
  return top;
}

// The fonts of the items: the GUI font, made bold for the default item.
class MenuFonts {
 public:
  MenuFonts() {
    LOGFONTW font{};
    GetObjectW(plain_, sizeof font, &font);
    font.lfWeight = 700;
    bold_ = CreateFontIndirectW(&font);
  }
  ~MenuFonts() { DeleteObject(bold_); }
  MenuFonts(const MenuFonts&) = delete;
  MenuFonts& operator=(const MenuFonts&) = delete;

  HGDIOBJ Of(const MenuItem& item) const { return (item.flags & MF_DEFAULT) ? bold_ : plain_; }

 private:
  HGDIOBJ plain_ = GetStockObject(DEFAULT_GUI_FONT);
  HFONT bold_ = nullptr;
};

SIZE MenuSize(const Menu& menu) {
  SIZE size{120, 2 * kTop};
  HDC dc = GetDC(nullptr);
  MenuFonts fonts;
  for (const auto& item : menu.items) {
    size.cy += HeightOf(item);
    HGDIOBJ old = SelectObject(dc, fonts.Of(item));
    SIZE extent{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
    size.cx = std::max<LONG>(size.cx, extent.cx + 40);
    SelectObject(dc, old);
  }
  ReleaseDC(nullptr, dc);
  return size;
}

// The window of a level at (x, y); the tracked menu's alignment flags place it around x.
HWND CreateMenuWindow(Level& level, int x, int y, UINT alignment) {
  auto menu = MenuOf(level.menu);
  if (!menu) return nullptr;
  SIZE size = MenuSize(*menu);
  if (alignment & TPM_RIGHTALIGN) x -= size.cx;
  else if (alignment & TPM_CENTERALIGN) x -= size.cx / 2;
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"#32768", u"", WS_POPUP | WS_BORDER, x, y, size.cx, size.cy,
                                level.tracking->owner, nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&level));
  level.window = window;
  return window;
}

// Closes the sub-menus deeper than `level`.
void CloseBelow(Tracking& tracking, Level& level) {
  while (!tracking.levels.empty() && tracking.levels.back().get() != &level) {
    HWND window = tracking.levels.back()->window;
    tracking.levels.pop_back();
    if (window && IsWindow(window)) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
    }
  }
  level.opened = -1;
}

// Opens the sub-menu of an item beside it; false when the item has none or is grayed.
bool OpenSubMenu(Level& level, int index) {
  auto menu = MenuOf(level.menu);
  if (!menu || index < 0 || static_cast<std::size_t>(index) >= menu->items.size()) return false;
  const MenuItem& item = menu->items[static_cast<std::size_t>(index)];
  if (!item.subMenu || !Selectable(item)) return false;
  if (level.opened == index) return true;
  Tracking& tracking = *level.tracking;
  CloseBelow(tracking, level);
  if (!(tracking.flags & TPM_NONOTIFY))
    SendMessageW(tracking.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.subMenu), MAKELONG(index, FALSE));
  RECT rect{};
  GetWindowRect(level.window, &rect);
  auto sub = std::make_unique<Level>();
  sub->tracking = &tracking;
  sub->menu = item.subMenu;
  Level& added = *sub;
  tracking.levels.push_back(std::move(sub));
  if (!CreateMenuWindow(added, rect.right - 3, rect.top + ItemTop(*menu, index) - kTop, 0)) {
    tracking.levels.pop_back();
    return false;
  }
  level.opened = index;
  level.hot = index;
  ShowWindow(added.window, SW_SHOWNA);
  InvalidateRect(level.window, nullptr, TRUE);
  return true;
}

// The person clicks an item (or presses Enter on it); -1 cancels the menu.
void Choose(Level& level, int index) {
  Tracking& tracking = *level.tracking;
  auto menu = MenuOf(level.menu);
  if (!menu) return;
  if (index < 0) {
    tracking.chosen = 0;
    return;
  }
  if (static_cast<std::size_t>(index) >= menu->items.size()) return;
  const auto& item = menu->items[static_cast<std::size_t>(index)];
  if (!Selectable(item)) return;
  if (item.subMenu) OpenSubMenu(level, index);
  else tracking.chosen = item.id;
}

void SetHot(Level& level, int index) {
  if (level.hot == index) return;
  level.hot = index;
  InvalidateRect(level.window, nullptr, TRUE);
}

// The next selectable item after `from` (-1: before the first) in a direction, wrapping around.
int NextSelectable(const Menu& menu, int from, int step) {
  auto count = static_cast<int>(menu.items.size());
  int at = from;
  for (int i = 0; i < count; ++i) {
    at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
    if (Selectable(menu.items[static_cast<std::size_t>(at)])) return at;
  }
  return -1;
}

// The first selectable item of the deepest level becomes hot (the keyboard entered it).
void EnterDeepest(Tracking& tracking) {
  Level& deepest = *tracking.levels.back();
  if (auto menu = MenuOf(deepest.menu)) SetHot(deepest, NextSelectable(*menu, -1, 1));
}

void Key(Level& level, WPARAM key) {
  Tracking& tracking = *level.tracking;
  auto menu = MenuOf(level.menu);
  if (!menu) return;
  bool nested = tracking.levels.size() > 1;
  switch (key) {
    case VK_ESCAPE:
    case VK_LEFT:
      if (nested) CloseBelow(tracking, *tracking.levels[tracking.levels.size() - 2]);
      else if (key == VK_ESCAPE) tracking.chosen = 0;
      return;
    case VK_RIGHT:
      if (OpenSubMenu(level, level.hot)) EnterDeepest(tracking);
      return;
    case VK_DOWN:
    case VK_UP:
      SetHot(level, NextSelectable(*menu, level.hot, key == VK_DOWN ? 1 : -1));
      return;
    case VK_RETURN: {
      int index = level.hot >= 0 ? level.hot : static_cast<int>(GetMenuDefaultItem(level.menu, TRUE, 0));
      if (index < 0) return;
      Choose(level, index);
      if (tracking.levels.back().get() != &level) EnterDeepest(tracking);
      return;
    }
    default:
      return;
  }
}

// The mouse rested on the hot item: its sub-menu opens, or the one open for another item closes.
void Hovered(Level& level) {
  auto menu = MenuOf(level.menu);
  if (!menu || level.hot == level.opened) return;
  if (level.opened >= 0) CloseBelow(*level.tracking, level);
  if (level.hot >= 0 && menu->items[static_cast<std::size_t>(level.hot)].subMenu) OpenSubMenu(level, level.hot);
}

void Paint(HWND window, const Level& level) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  SetBkMode(dc, TRANSPARENT);
  LONG y = kTop;
  auto menu = MenuOf(level.menu);
  MenuFonts fonts;
  for (std::size_t i = 0; menu && i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (item.flags & MF_SEPARATOR) {
      RECT line{client.left + 1, y + kSeparatorHeight / 2 - 1, client.right - 1, y + kSeparatorHeight / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      y += kSeparatorHeight;
      continue;
    }
    bool hot = static_cast<int>(i) == level.hot && Selectable(item);
    RECT band{client.left + 2, y, client.right - 2, y + kItemHeight};
    if (hot) FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(!Selectable(item) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    HGDIOBJ old = SelectObject(dc, fonts.Of(item));
    RECT text{client.left + 18, y, client.right - 14, y + kItemHeight};
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    if (item.flags & MF_CHECKED) {
      RECT mark{client.left + 6, y + 7, client.left + 11, y + 12};
      FillRect(dc, &mark, GetSysColorBrush(COLOR_MENUTEXT));
    }
    if (item.subMenu)
      DrawArrowGlyph(dc, POINT{client.right - 9, y + kItemHeight / 2}, Arrow::kRight,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    y += kItemHeight;
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Level* level = LevelOf(window);
  if (!level) return DefWindowProcW(window, message, wParam, lParam);
  auto menu = MenuOf(level->menu);
  switch (message) {
    case kChooseMenuItemMessage:
      Choose(*level, static_cast<int>(static_cast<INT_PTR>(wParam)));
      return 0;
    case kReadMenuItemsMessage:
      if (menu) *reinterpret_cast<std::vector<MenuItem>*>(lParam) = menu->items;
      return TRUE;
    case kOpenedSubMenuMessage: {
      const auto& levels = level->tracking->levels;
      for (std::size_t i = 0; i + 1 < levels.size(); ++i)
        if (levels[i].get() == level && level->opened >= 0) return reinterpret_cast<LRESULT>(levels[i + 1]->window);
      return 0;
    }
    case WM_KEYDOWN:
      Key(*level, wParam);
      return 0;
    case WM_MOUSEMOVE: {
      int index = menu ? ItemAt(*menu, static_cast<SHORT>(HIWORD(lParam))) : -1;
      if (index == level->hot) return 0;
      SetHot(*level, index);
      SetTimer(window, kHoverTimer, kShowDelay, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam != kHoverTimer) return 0;
      KillTimer(window, kHoverTimer);
      Hovered(*level);
      return 0;
    case WM_LBUTTONUP:
      if (menu) Choose(*level, ItemAt(*menu, static_cast<SHORT>(HIWORD(lParam))));
      return 0;
    case WM_PAINT:
      Paint(window, *level);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

const SystemClass kMenuClass(u"#32768", MenuWindowProc, 0, 0x8000);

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
  Tracking tracking;
  tracking.owner = owner;
  tracking.flags = flags;
  tracking.levels.push_back(std::make_unique<Level>());
  tracking.levels.back()->tracking = &tracking;
  tracking.levels.back()->menu = menu;
  HWND window = CreateMenuWindow(*tracking.levels.front(), x, y, flags);
  if (!window) return FALSE;
  HWND focus = GetFocus();
  SetFocus(window);
  ShowWindow(window, SW_SHOWNA);
  MSG message;
  while (tracking.chosen == kPending && IsWindow(window) && NextModalMessage(message)) {
    // The menu takes the keyboard while it is tracked: the deepest open level hears the keys.
    if (message.message >= WM_KEYDOWN && message.message <= WM_SYSCHAR) message.hwnd = tracking.levels.back()->window;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CloseBelow(tracking, *tracking.levels.front());
  if (IsWindow(window)) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  if (focus && IsWindow(focus)) SetFocus(focus);
  UINT chosen = tracking.chosen == kPending ? 0 : tracking.chosen;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return chosen != 0;
}
