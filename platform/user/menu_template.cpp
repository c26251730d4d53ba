#include "platform/user/menu_template.h"

#include <cstring>

namespace korla::user {
namespace {

constexpr WORD kPopup = 0x01;
constexpr WORD kLast = 0x80;

std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Reads MENUEX_TEMPLATE_ITEMs up to the one marked last; false when the bytes
// run out first or pop-ups nest deeper than allowed.
bool ReadItems(std::span<const std::byte> bytes, std::size_t& offset, int depth, std::vector<MenuTemplateItem>& items) {
  if (depth > kMaxMenuTemplateDepth) return false;
  for (;;) {
    offset = Align4(offset);
    if (offset > bytes.size() || bytes.size() - offset < 14) return false;
    MenuTemplateItem item;
    WORD flags;
    std::memcpy(&item.type, bytes.data() + offset, 4);
    std::memcpy(&item.state, bytes.data() + offset + 4, 4);
    std::memcpy(&item.id, bytes.data() + offset + 8, 4);
    std::memcpy(&flags, bytes.data() + offset + 12, 2);
    offset += 14;
    for (;; offset += 2) {
      if (bytes.size() - offset < 2) return false;
      char16_t c;
      std::memcpy(&c, bytes.data() + offset, 2);
      if (!c) break;
      item.text.push_back(c);
    }
    offset += 2;
    if (flags & kPopup) {
      offset = Align4(offset) + 4;  // the pop-up's help id
      item.popup = true;
      if (!ReadItems(bytes, offset, depth + 1, item.items)) return false;
    }
    items.push_back(std::move(item));
    if (flags & kLast) return true;
  }
}

}  // namespace

std::optional<std::vector<MenuTemplateItem>> ParseMenuTemplate(std::span<const std::byte> bytes) {
  // wVersion, wOffset (from the end of wOffset to the first item), dwHelpId.
  if (bytes.size() < 8) return std::nullopt;
  WORD itemsOffset;
  std::memcpy(&itemsOffset, bytes.data() + 2, 2);
  std::size_t offset = 4 + std::size_t{itemsOffset};
  std::vector<MenuTemplateItem> items;
  if (!ReadItems(bytes, offset, 1, items)) return std::nullopt;
  return items;
}

}  // namespace korla::user
