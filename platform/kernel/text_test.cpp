#include "platform/kernel/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace korla::text;

TEST(Text, Utf8AndUtf16RoundTrip) {
  const std::string samples[] = {"", "plain", "Zoë", "打印机", "emoji \xF0\x9F\x96\xA8 printer"};
  for (const auto& s : samples) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x96\xA8").size(), 2u);
}

TEST(Text, IllFormedInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xC0\xAF" "b"), u"a\uFFFD\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xE6\x89"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, CaseInsensitiveComparisonCoversNonAscii) {
  EXPECT_TRUE(EqualsNoCase(u"Program Files", u"PROGRAM FILES"));
  EXPECT_TRUE(EqualsNoCase(u"zoë", u"ZOË"));
  EXPECT_TRUE(EqualsNoCase(u"ПРИНТЕР", u"принтер"));
  EXPECT_FALSE(EqualsNoCase(u"abc", u"abd"));
  EXPECT_LT(CompareNoCase(u"abc", u"ABD"), 0);
  EXPECT_GT(CompareNoCase(u"abcd", u"ABC"), 0);
}

TEST(Text, ATruncatingCopyKeepsTheTerminatingZeroInTheBuffer) {
  struct Case {
    std::size_t capacity;
    std::size_t copied;
    std::u16string buffer;  // what the buffer holds up to its zero
  } cases[] = {{8, 5, u"Paper"}, {6, 5, u"Paper"}, {5, 4, u"Pape"}, {1, 0, u""}};
  for (const auto& c : cases) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(CopyTruncated(u"Paper", buffer, c.capacity), c.copied) << c.capacity;
    EXPECT_EQ(View(buffer), c.buffer) << c.capacity;
  }
  char16_t untouched[1] = {u'#'};
  EXPECT_EQ(CopyTruncated(u"Paper", untouched, 0), 0u);
  EXPECT_EQ(untouched[0], u'#') << "no room, not even for the zero";
  EXPECT_EQ(CopyTruncated(u"Paper", nullptr, 8), 0u);
}
