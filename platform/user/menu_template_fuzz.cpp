// Arbitrary bytes as a menu template: what the reader accepts nests no deeper
// than allowed and reads the same again once written back as a template.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/user/menu_template.h"

using korla::user::MenuTemplateItem;

namespace {

class Writer {
 public:
  void Word(WORD value) { Raw(&value, 2); }
  void Dword(DWORD value) { Raw(&value, 4); }
  void Align() { bytes.resize((bytes.size() + 3) & ~std::size_t{3}); }
  void Items(const std::vector<MenuTemplateItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      Align();
      Dword(item.type);
      Dword(item.state);
      Dword(item.id);
      Word(static_cast<WORD>((item.popup ? 0x01 : 0) | (i + 1 == items.size() ? 0x80 : 0)));
      for (char16_t c : item.text) Word(c);
      Word(0);
      if (item.popup) {
        Align();
        Dword(0);  // help id
        Items(item.items);
      }
    }
  }
  std::vector<std::byte> bytes;

 private:
  void Raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::byte*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
};

bool Same(const std::vector<MenuTemplateItem>& a, const std::vector<MenuTemplateItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].state != b[i].state || a[i].id != b[i].id || a[i].text != b[i].text ||
        a[i].popup != b[i].popup || !Same(a[i].items, b[i].items))
      return false;
  return true;
}

int Depth(const std::vector<MenuTemplateItem>& items) {
  int deepest = 0;
  for (const auto& item : items)
    if (item.popup) deepest = std::max(deepest, Depth(item.items));
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto items = korla::user::ParseMenuTemplate({reinterpret_cast<const std::byte*>(data), size});
  if (!items) return 0;
  if (Depth(*items) > korla::user::kMaxMenuTemplateDepth) std::abort();
  Writer out;
  out.Word(1);  // version
  out.Word(4);  // offset from here to the first item
  out.Dword(0);  // help id
  out.Items(*items);
  const auto again = korla::user::ParseMenuTemplate(out.bytes);
  if (!again || !Same(*items, *again)) std::abort();
  return 0;
}
