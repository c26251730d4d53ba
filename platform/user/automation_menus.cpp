// The automation on menus: pop-up menus being tracked, their items read,
// chosen by text, followed through sub-menus; a window's window menu read.
#include "platform/user/automation_internal.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/queue.h"
#include "platform/user/remote.h"
#include "platform/user/system_menu.h"
#include "platform/user/track_popup.h"

namespace korla::automation {

namespace {

std::vector<MenuEntry> EntriesOf(const std::vector<user::MenuItem>& items) {
  std::vector<MenuEntry> entries;
  for (const auto& item : items)
    entries.push_back(MenuEntry{item.text, item.id, !(item.flags & (MF_GRAYED | MF_DISABLED)), (item.flags & MF_CHECKED) != 0,
                                (item.flags & MF_DEFAULT) != 0, (item.flags & MF_SEPARATOR) != 0});
  return entries;
}

// The entries another process read and sent, or nullopt when the window is ours.
std::optional<std::vector<MenuEntry>> ForwardedEntries(HWND window, Op op) {
  auto reply = Forward(window, op);
  if (!reply) return std::nullopt;
  std::vector<MenuEntry> entries;
  user::WireReader in(reply->data(), reply->size());
  for (std::uint32_t count = in.Count(); count > 0 && in.ok(); --count) entries.push_back(ReadMenuEntry(in));
  return entries;
}

}  // namespace

std::vector<MenuEntry> ReadMenu(HWND menuWindow) {
  if (auto entries = ForwardedEntries(menuWindow, Op::kReadMenu)) return *entries;
  std::vector<user::MenuItem> items;
  DWORD_PTR read = 0;
  SendMessageTimeoutW(menuWindow, user::kReadMenuItemsMessage, 0, reinterpret_cast<LPARAM>(&items), SMTO_NORMAL,
                      ActionTimeout(), &read);
  return EntriesOf(items);
}

std::vector<MenuEntry> ReadSystemMenu(HWND window) {
  if (auto entries = ForwardedEntries(window, Op::kReadSystemMenu)) return *entries;
  return EntriesOf(user::SystemMenuItems(window));
}

bool ChooseMenuItem(HWND menuWindow, std::u16string_view text) {
  if (user::remote::OwnerOf(menuWindow)) return ForwardedOk(Forward(menuWindow, Op::kChooseMenuItem, 0, 0, text));
  auto entries = ReadMenu(menuWindow);
  auto plain = [](std::u16string_view label) {
    std::u16string out;
    for (char16_t c : label)
      if (c != u'&') out.push_back(c);
    return out;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].separator || plain(entries[i].text) != plain(text)) continue;
    if (!entries[i].enabled) return false;
    DWORD threadId = ThreadOf(menuWindow);
    PostMessageW(menuWindow, user::kChooseMenuItemMessage, i, 0);
    return user::SettleThread(threadId, menuWindow, kDefaultTimeout);
  }
  return false;
}

bool ChooseMenuPath(HWND menuWindow, const std::vector<std::u16string>& path) {
  if (user::remote::OwnerOf(menuWindow)) return ForwardedOk(Forward(menuWindow, Op::kChooseMenuPath, 0, 0, JoinTexts(path)));
  HWND at = menuWindow;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!at || !ChooseMenuItem(at, path[i])) return false;
    if (i + 1 < path.size()) at = SubMenuWindow(at);
  }
  return !path.empty();
}

HWND SubMenuWindow(HWND menuWindow) {
  if (auto reply = Forward(menuWindow, Op::kSubMenuWindow)) {
    user::WireReader in(reply->data(), reply->size());
    return reinterpret_cast<HWND>(in.U64());
  }
  DWORD_PTR window = 0;
  SendMessageTimeoutW(menuWindow, user::kOpenedSubMenuMessage, 0, 0, SMTO_NORMAL, ActionTimeout(), &window);
  return reinterpret_cast<HWND>(window);
}

}  // namespace korla::automation
