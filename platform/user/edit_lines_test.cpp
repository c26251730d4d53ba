// The lines of an edit control: broken at CR LF and wrapped before words that
// would pass the width, measured here as one unit per character.
#include "platform/user/edit_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korla::user {
namespace {

std::vector<std::u16string> Broken(std::u16string_view text, bool wrap, LONG width) {
  std::vector<std::u16string> out;
  for (const EditLine& line : BreakLines(text, wrap, width, [](std::size_t, std::size_t length) { return static_cast<LONG>(length); }))
    out.emplace_back(text.substr(line.start, line.length));
  return out;
}

TEST(EditLines, BreakAtLineEndsAndWrapBeforeWordsThatPassTheWidth) {
  struct Case {
    std::u16string text;
    bool wrap;
    LONG width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"", true, 10, {u""}},
      {u"one\r\ntwo", false, 2, {u"one", u"two"}},
      {u"one\r\n", true, 10, {u"one", u""}},
      {u"one\r\n\r\ntwo", true, 10, {u"one", u"", u"two"}},
      {u"lone\nfeed", true, 20, {u"lone\nfeed"}},  // only CR LF ends a line
      {u"aaa bbb ccc", true, 7, {u"aaa bbb ", u"ccc"}},
      {u"aaa bbb ccc", true, 6, {u"aaa ", u"bbb ", u"ccc"}},
      {u"aaa   bbb", true, 4, {u"aaa   ", u"bbb"}},  // the spaces stay after the word
      {u"abcdefgh ij", true, 3, {u"abc", u"def", u"gh ", u"ij"}},  // a long word is cut
      {u"aaa bbb ccc", false, 4, {u"aaa bbb ccc"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Broken(c.text, c.wrap, c.width), c.lines) << std::string(c.text.begin(), c.text.end()) << " / " << c.width;
}

TEST(EditLines, ACharacterBelongsToTheLineThatHoldsIt) {
  std::u16string text = u"aaa bbb\r\nccc";
  auto lines = BreakLines(text, true, 4, [](std::size_t, std::size_t length) { return static_cast<LONG>(length); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(LineOf(lines, 0), 0u);
  EXPECT_EQ(LineOf(lines, 4), 1u) << "the first character after a wrap";
  EXPECT_EQ(LineOf(lines, 7), 1u) << "the end of a line before its CR LF";
  EXPECT_EQ(LineOf(lines, 9), 2u);
  EXPECT_EQ(LineOf(lines, 12), 2u);
}

}  // namespace
}  // namespace korla::user
