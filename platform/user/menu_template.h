// Reading MENUEX templates (MENUEX_TEMPLATE_HEADER and its items) into a
// menu description, as LoadMenuW finds them in a module.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

struct MenuTemplateItem {
  DWORD type = 0;   // MFT_*
  DWORD state = 0;  // MFS_*
  DWORD id = 0;
  std::u16string text;
  bool popup = false;
  std::vector<MenuTemplateItem> items;  // a pop-up's own items
};

// Pop-ups nest at most this deep; a deeper template is refused.
inline constexpr int kMaxMenuTemplateDepth = 16;

// The items of the menu; nullopt when the template is cut short, a pop-up's
// items run on past its end or pop-ups nest too deep.
KORLA_EXPORT std::optional<std::vector<MenuTemplateItem>> ParseMenuTemplate(std::span<const std::byte> bytes);

}  // namespace korla::user
