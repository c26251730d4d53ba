#include "platform/user/menu.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/menu_table.h"
#include "platform/user/menu_template.h"

namespace korla::user {
namespace {

std::mutex& MenusLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::unordered_map<HMENU, std::shared_ptr<Menu>>& Menus() {
  static auto* menus = new std::unordered_map<HMENU, std::shared_ptr<Menu>>;
  return *menus;
}

HMENU NewMenu() {
  static ULONG_PTR next = 0x20000;
  auto handle = reinterpret_cast<HMENU>(next += 2);
  std::lock_guard guard(MenusLock());
  Menus()[handle] = std::make_shared<Menu>();
  return handle;
}

// Gives a menu the items of a template, making a pop-up menu for each pop-up.
void AddTemplateItems(HMENU menu, const std::vector<MenuTemplateItem>& items) {
  for (const auto& entry : items) {
    MenuItem item{(entry.type & MF_SEPARATOR) | (entry.state & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT)), entry.id, nullptr,
                  entry.text};
    if (entry.popup) {
      item.subMenu = CreatePopupMenu();
      item.flags |= MF_POPUP;
      AddTemplateItems(item.subMenu, entry.items);
    }
    MenuOf(menu)->items.push_back(std::move(item));
  }
}

// The item an edit names, or nullptr with the error Windows sets.
MenuItem* ItemToEdit(HMENU handle, UINT item, UINT flags, std::shared_ptr<Menu>& holder) {
  HMENU owner = nullptr;
  int index = FindItem(handle, item, flags, &owner);
  if (index < 0) {
    if (IsMenu(handle)) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return nullptr;
  }
  holder = MenuOf(owner);
  return &holder->items[static_cast<std::size_t>(index)];
}

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;

// A MENUITEMINFOW of this size or of Windows before 2000, which lacks hbmpItem.
bool CheckItemInfo(const MENUITEMINFOW* info) {
  if (info && (info->cbSize == sizeof(MENUITEMINFOW) || info->cbSize == offsetof(MENUITEMINFOW, hbmpItem))) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

std::shared_ptr<Menu> MenuOf(HMENU handle) {
  std::lock_guard guard(MenusLock());
  auto it = Menus().find(handle);
  if (it != Menus().end()) return it->second;
  SetLastError(ERROR_INVALID_MENU_HANDLE);
  return nullptr;
}

int FindItem(HMENU handle, UINT item, UINT flags, HMENU* owner) {
  auto menu = MenuOf(handle);
  if (!menu) return -1;
  *owner = handle;
  if (flags & MF_BYPOSITION) return item < menu->items.size() ? static_cast<int>(item) : -1;
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const auto& entry = menu->items[i];
    if (!entry.subMenu && entry.id == item) return static_cast<int>(i);
    if (entry.subMenu) {
      int inner = FindItem(entry.subMenu, item, flags, owner);
      if (inner >= 0) return inner;
      *owner = handle;
    }
  }
  return -1;
}

}  // namespace korla::user

using namespace korla::user;

HMENU WINAPI CreateMenu() { return NewMenu(); }
HMENU WINAPI CreatePopupMenu() { return NewMenu(); }
BOOL WINAPI IsMenu(HMENU menu) {
  std::lock_guard guard(MenusLock());
  return Menus().count(menu) != 0;
}

BOOL WINAPI DestroyMenu(HMENU handle) {
  auto menu = MenuOf(handle);
  if (!menu) return FALSE;
  for (const auto& item : menu->items)
    if (item.subMenu) DestroyMenu(item.subMenu);
  std::lock_guard guard(MenusLock());
  Menus().erase(handle);
  return TRUE;
}

HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  auto bytes = korla::resources::MenuTemplate(instance, name);
  if (bytes.empty()) return nullptr;
  const auto items = ParseMenuTemplate(bytes);
  if (!items) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HMENU menu = CreateMenu();
  AddTemplateItems(menu, *items);
  return menu;
}

BOOL WINAPI AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text) {
  auto menu = MenuOf(handle);
  if (!menu) return FALSE;
  MenuItem item{flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_DEFAULT), 0, nullptr, {}};
  if (flags & MF_POPUP) item.subMenu = reinterpret_cast<HMENU>(id);
  else item.id = static_cast<UINT>(id);
  if (!(flags & MF_SEPARATOR) && text) item.text = korla::text::View(text);
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU handle, UINT position, UINT flags) {
  HMENU owner = nullptr;
  int index = FindItem(handle, position, flags, &owner);
  if (index < 0) return FALSE;
  auto menu = MenuOf(owner);
  if (HMENU sub = menu->items[static_cast<std::size_t>(index)].subMenu) DestroyMenu(sub);
  menu->items.erase(menu->items.begin() + index);
  return TRUE;
}

BOOL WINAPI ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR newId, LPCWSTR text) {
  std::shared_ptr<Menu> holder;
  MenuItem* item = ItemToEdit(handle, position, flags, holder);
  if (!item) return FALSE;
  HMENU subMenu = (flags & MF_POPUP) ? reinterpret_cast<HMENU>(newId) : nullptr;
  if (item->subMenu && item->subMenu != subMenu) DestroyMenu(item->subMenu);
  item->flags = flags & (kStateFlags | MF_SEPARATOR | MF_POPUP);
  item->id = subMenu ? 0 : static_cast<UINT>(newId);
  item->subMenu = subMenu;
  item->text = !(flags & MF_SEPARATOR) && text ? std::u16string(korla::text::View(text)) : std::u16string();
  return TRUE;
}

BOOL WINAPI GetMenuItemInfoW(HMENU handle, UINT position, BOOL byPosition, LPMENUITEMINFOW info) {
  if (!CheckItemInfo(info)) return FALSE;
  std::shared_ptr<Menu> holder;
  const MenuItem* item = ItemToEdit(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, holder);
  if (!item) return FALSE;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = item->flags & MF_SEPARATOR;
  if (info->fMask & MIIM_STATE) info->fState = item->flags & kStateFlags;
  if (info->fMask & MIIM_ID) info->wID = item->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = item->subMenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = item->data;
  bool wantsText = (info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(item->flags & MF_SEPARATOR));
  if (wantsText) {
    // Without a buffer cch gets the text's length; with one, what was copied.
    auto length = static_cast<UINT>(item->text.size());
    if (!info->dwTypeData || info->cch == 0) {
      info->cch = length;
    } else {
      UINT count = std::min(length, info->cch - 1);
      std::copy_n(item->text.begin(), count, info->dwTypeData);
      info->dwTypeData[count] = 0;
      info->cch = count;
    }
  }
  return TRUE;
}

BOOL WINAPI SetMenuItemInfoW(HMENU handle, UINT position, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!CheckItemInfo(info)) return FALSE;
  std::shared_ptr<Menu> holder;
  MenuItem* item = ItemToEdit(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, holder);
  if (!item) return FALSE;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) item->flags = (item->flags & ~MF_SEPARATOR) | (info->fType & MF_SEPARATOR);
  if (info->fMask & MIIM_STATE) {
    // One default item a menu.
    if (info->fState & MF_DEFAULT)
      for (auto& other : holder->items) other.flags &= ~MF_DEFAULT;
    item->flags = (item->flags & ~kStateFlags) | (info->fState & kStateFlags);
  }
  if (info->fMask & MIIM_ID) item->id = info->wID;
  if (info->fMask & MIIM_SUBMENU) {
    item->subMenu = info->hSubMenu;
    item->flags = info->hSubMenu ? item->flags | MF_POPUP : item->flags & ~MF_POPUP;
  }
  if (info->fMask & MIIM_DATA) item->data = info->dwItemData;
  bool setsText = (info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & MF_SEPARATOR));
  if (setsText) item->text = info->dwTypeData ? std::u16string(korla::text::View(info->dwTypeData)) : std::u16string();
  if (item->flags & MF_SEPARATOR) item->text.clear();
  return TRUE;
}

HMENU WINAPI GetSubMenu(HMENU handle, int position) {
  auto menu = MenuOf(handle);
  if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[static_cast<std::size_t>(position)].subMenu;
}

int WINAPI GetMenuItemCount(HMENU handle) {
  auto menu = MenuOf(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU handle, int position) {
  auto menu = MenuOf(handle);
  if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) return static_cast<UINT>(-1);
  const auto& item = menu->items[static_cast<std::size_t>(position)];
  return item.subMenu ? static_cast<UINT>(-1) : item.id;
}

UINT WINAPI GetMenuState(HMENU handle, UINT item, UINT flags) {
  HMENU owner = nullptr;
  int index = FindItem(handle, item, flags, &owner);
  if (index < 0) return static_cast<UINT>(-1);
  return MenuOf(owner)->items[static_cast<std::size_t>(index)].flags;
}

int WINAPI GetMenuStringW(HMENU handle, UINT item, LPWSTR text, int maxCount, UINT flags) {
  HMENU owner = nullptr;
  int index = FindItem(handle, item, flags, &owner);
  if (index < 0) return 0;
  const auto& value = MenuOf(owner)->items[static_cast<std::size_t>(index)].text;
  if (!text || maxCount <= 0) return static_cast<int>(value.size());
  int count = std::min<int>(static_cast<int>(value.size()), maxCount - 1);
  std::copy_n(value.begin(), count, text);
  text[count] = 0;
  return count;
}

DWORD WINAPI CheckMenuItem(HMENU handle, UINT item, UINT check) {
  HMENU owner = nullptr;
  int index = FindItem(handle, item, check, &owner);
  if (index < 0) return static_cast<DWORD>(-1);
  UINT& flags = MenuOf(owner)->items[static_cast<std::size_t>(index)].flags;
  DWORD old = flags & MF_CHECKED;
  flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL WINAPI EnableMenuItem(HMENU handle, UINT item, UINT enable) {
  HMENU owner = nullptr;
  int index = FindItem(handle, item, enable, &owner);
  if (index < 0) return -1;
  UINT& flags = MenuOf(owner)->items[static_cast<std::size_t>(index)].flags;
  BOOL old = static_cast<BOOL>(flags & (MF_GRAYED | MF_DISABLED));
  flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL WINAPI SetMenuDefaultItem(HMENU handle, UINT item, UINT byPosition) {
  auto menu = MenuOf(handle);
  if (!menu) return FALSE;
  int index = -1;
  if (item != static_cast<UINT>(-1)) {
    HMENU owner = nullptr;
    index = FindItem(handle, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
    if (index < 0 || owner != handle) return FALSE;
  }
  for (std::size_t i = 0; i < menu->items.size(); ++i)
    menu->items[i].flags = static_cast<int>(i) == index ? menu->items[i].flags | MF_DEFAULT : menu->items[i].flags & ~MF_DEFAULT;
  return TRUE;
}

UINT WINAPI GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT flags) {
  auto menu = MenuOf(handle);
  if (!menu) return static_cast<UINT>(-1);
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const auto& item = menu->items[i];
    if (!(item.flags & MF_DEFAULT)) continue;
    if ((item.flags & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED)) return static_cast<UINT>(-1);
    return byPosition ? static_cast<UINT>(i) : item.id;
  }
  return static_cast<UINT>(-1);
}
