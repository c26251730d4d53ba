#include "setup/operations/ipv6_address.h"

#include <gtest/gtest.h>

#include <string>

#include "setup/operations/regex_kit.h"

namespace setup {
namespace {

TEST(Ipv6AddressTest, Table) {
  const struct {
    const char16_t* text;
    int expected;
  } cases[] = {
      {u"fe80::1", 1},
      {u"::1", 1},
      {u"1:2:3:4:5:6:7:8", 1},
      {u"FE80::ABCD:1", 1},
      {u"::ffff:192.168.1.1", 1},
      {u"1:2:3:4:5:6:10.0.0.1", 1},
      {u"2001:db8::1:2:3", 1},
      {u"1::2::3", 1},  // unanchored: "1::" alone matches
      {u"192.168.1.1", 0},
      {u"12:34", 0},
      {u"fe80::1%4", 0},
      {u"fe80::g", 0},
      {u"1:2:3:4:5:6:7:8:9:a", 0},  // nine colons: refused before any pattern
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsIpv6Address(c.text), c.expected) << std::u16string(c.text).size();
  EXPECT_EQ(IsIpv6Address(nullptr), 0);
}

TEST(RegexKitTest, BarePosixClassesStandForTheirCharacters) {
  EXPECT_TRUE(SearchPattern("^[:xdigit:]{4}$", "aF09"));
  EXPECT_FALSE(SearchPattern("^[:xdigit:]{4}$", "xdig"));  // not the set of the class name's letters
  EXPECT_TRUE(SearchPattern("^[[:digit:]]+$", "123"));     // already bracketed: left as it is
  EXPECT_TRUE(SearchPattern(R"(^a\[:b$)", "a[:b"));         // an escaped bracket is no class
  EXPECT_FALSE(SearchPattern("(", "("));                    // a pattern that does not compile matches nothing
}

}  // namespace
}  // namespace setup
