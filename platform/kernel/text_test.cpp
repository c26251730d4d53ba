#include "platform/kernel/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "platform/kernel/machine.h"
#include "platform/testing/temp_machine.h"

using namespace korla::text;

class MachineFolding : public korla::testing::MachineTest {};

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

// Pairs of names and whether a Windows volume, which upper-cases unit by unit
// by an upcase table, takes them for one name.
struct NamePair {
  const char* what;
  std::u16string_view a, b;
  bool same;
};
constexpr NamePair kNamePairs[] = {
    {"ASCII", u"Program Files", u"PROGRAM FILES", true},
    {"diaeresis", u"zo\u00eb", u"ZO\u00cb", true},
    {"Cyrillic", u"\u041f\u0420\u0418\u041d\u0422\u0415\u0420", u"\u043f\u0440\u0438\u043d\u0442\u0435\u0440", true},
    {"long s upper-cases to S", u"Sy\u017ftem32", u"SYSTEM32", true},
    {"long s and s", u"\u017f", u"s", true},
    {"dotless i upper-cases to I", u"Program F\u0131les", u"program files", true},
    {"y diaeresis to its capital outside Latin-1", u"\u00ff", u"\u0178", true},
    {"micro sign to capital mu", u"\u00b5", u"\u039c", true},
    {"final sigma and sigma", u"\u03c2", u"\u03c3", true},
    {"title-case digraph", u"\u01c5", u"\u01c6", true},
    {"I with dot upper-cases to itself", u"\u0130", u"I", false},
    {"I with dot and i", u"\u0130", u"i", false},
    {"Kelvin sign upper-cases to itself", u"\u212a", u"K", false},
    {"sharp s upper-cases to itself", u"\u00df", u"\u1e9e", false},
    {"sharp s is no SS", u"stra\u00dfe", u"STRASSE", false},
    {"surrogates stay as they are", u"\U00010428", u"\U00010400", false},
    {"other letters", u"abc", u"abd", false},
};

TEST(Text, NamesFoldUnitByUnitAsAVolumesUpcaseTable) {
  for (const auto& pair : kNamePairs) {
    SCOPED_TRACE(pair.what);
    EXPECT_EQ(EqualsNoCase(pair.a, pair.b), pair.same);
    EXPECT_EQ(ToUpper(pair.a) == ToUpper(pair.b), pair.same);
    EXPECT_EQ(ToUpper(pair.a).size(), pair.a.size());
  }
  EXPECT_EQ(ToUpper(u"Sy\u017ftem32"), u"SYSTEM32");
  EXPECT_LT(CompareNoCase(u"abc", u"ABD"), 0);
  EXPECT_GT(CompareNoCase(u"abcd", u"ABC"), 0);
}

// The machine finds a file by every spelling the folding takes for its name,
// and by no other.
TEST_F(MachineFolding, TheFileLookupMatchesNamesByTheOneFolding) {
  for (const auto& pair : kNamePairs) {
    SCOPED_TRACE(pair.what);
    const auto folder = machine_.Host(u"C:\\Lookup");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / Utf16ToUtf8(pair.a));
    const auto found = korla::machine::MapPath(u"C:\\Lookup\\" + std::u16string(pair.b));
    ASSERT_TRUE(found);
    EXPECT_EQ(std::filesystem::is_directory(*found), pair.same);
  }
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
