#include "platform/user/menu_template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using korla::user::kMaxMenuTemplateDepth;
using korla::user::ParseMenuTemplate;

namespace {

// A MENUEX template written item by item.
class Template {
 public:
  Template() {
    Word(1);  // version
    Word(4);  // from here to the first item
    Dword(0);
  }
  Template& Item(const std::u16string& text, DWORD id, bool popup = false, bool last = false, DWORD state = 0) {
    Align();
    Dword(0);
    Dword(state);
    Dword(id);
    Word(static_cast<WORD>((popup ? 0x01 : 0) | (last ? 0x80 : 0)));
    for (char16_t c : text) Word(c);
    Word(0);
    if (popup) {
      Align();
      Dword(0);  // help id
    }
    return *this;
  }
  std::vector<std::byte> bytes;

 private:
  void Word(WORD value) { Raw(&value, 2); }
  void Dword(DWORD value) { Raw(&value, 4); }
  void Align() { bytes.resize((bytes.size() + 3) & ~std::size_t{3}); }
  void Raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::byte*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
};

// Pop-ups nested `depth` levels deep, counting the menu itself.
std::vector<std::byte> Nested(int depth) {
  const auto header = Template().bytes.size();
  const auto level = Template().Item(u"Deeper", 0, true, true).bytes;  // a whole number of 32-bit words
  Template t;
  for (int i = 1; i < depth; ++i) t.bytes.insert(t.bytes.end(), level.begin() + static_cast<std::ptrdiff_t>(header), level.end());
  t.Item(u"Leaf", 7, false, true);
  return t.bytes;
}

TEST(MenuTemplate, ReadsItemsAndPopups) {
  const auto items = ParseMenuTemplate(
      Template().Item(u"&File", 0, true).Item(u"&Open", 100, false, false, 0x1000).Item(u"&Keep", 101, false, true, 0x0B)
          .Item(u"&Help", 200, false, true).bytes);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].text, u"&File");
  ASSERT_TRUE((*items)[0].popup);
  ASSERT_EQ((*items)[0].items.size(), 2u);
  EXPECT_EQ((*items)[0].items[0].state, 0x1000u);
  EXPECT_EQ((*items)[0].items[1].id, 101u);
  EXPECT_EQ((*items)[1].id, 200u);
}

TEST(MenuTemplate, RefusesTemplatesCutShortOrNestedTooDeep) {
  const auto whole = Template().Item(u"&File", 0, true).Item(u"&Open", 100, false, true).Item(u"&Help", 200, false, true).bytes;
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
    bool read;
  } cases[] = {
      {"whole", whole, true},
      {"cut inside the last item's text", {whole.begin(), whole.end() - 4}, false},
      {"no item marked last", Template().Item(u"A", 1).Item(u"B", 2).bytes, false},
      {"a pop-up whose items run to the end", Template().Item(u"&File", 0, true).Item(u"&Open", 100, false, true).bytes, false},
      {"the items' offset past the end", [] {
         auto bytes = Template().Item(u"A", 1, false, true).bytes;
         bytes[2] = std::byte{0xFF};
         return bytes;
       }(), false},
      {"only a header", Template().bytes, false},
      {"pop-ups as deep as allowed", Nested(kMaxMenuTemplateDepth), true},
      {"one level deeper", Nested(kMaxMenuTemplateDepth + 1), false},
      {"far deeper than a stack holds", Nested(200000), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMenuTemplate(c.bytes).has_value(), c.read) << c.what;
}

}  // namespace
