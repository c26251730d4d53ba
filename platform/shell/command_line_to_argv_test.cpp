#include "platform/shell/command_line_to_argv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/memory.h"

namespace {

std::vector<std::u16string> Split(const char16_t* line) {
  int count = -1;
  LPWSTR* argv = CommandLineToArgvW(line, &count);
  EXPECT_NE(argv, nullptr);
  std::vector<std::u16string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(argv[i]);
  EXPECT_EQ(argv[count], nullptr);
  EXPECT_EQ(LocalFree(argv), nullptr);
  return out;
}

TEST(CommandLineToArgvW, FollowsTheWindowsRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"prog.exe a b", {u"prog.exe", u"a", u"b"}},
      {u"  prog.exe", {u"", u"prog.exe"}},  // the program name ends at the first blank
      {u"\"C:\\Program Files\\x.exe\" \"C:\\Hello there.txt\"", {u"C:\\Program Files\\x.exe", u"C:\\Hello there.txt"}},
      {u"\"C:\\a\\\"b c", {u"C:\\a\\", u"b", u"c"}},  // no escapes in the program name
      {u"p\"q r\" s", {u"p\"q", u"r s"}},
      {u"x \"hello\\\"there\"", {u"x", u"hello\"there"}},
      {u"x \"hello\\\\\"", {u"x", u"hello\\"}},
      {u"x a\\\\\\b d\"e f\"g h", {u"x", u"a\\\\\\b", u"de fg", u"h"}},
      {u"x a\\\\\\\"b c d", {u"x", u"a\\\"b", u"c", u"d"}},
      {u"x a\\\\\\\\\"b c\" d e", {u"x", u"a\\\\b c", u"d", u"e"}},
      {u"x \"a\"\"b c", {u"x", u"a\"b", u"c"}},  // "" in quotes: a quote, and the quotes end
      {u"x \"\" \"\"", {u"x", u"", u""}},
      {u"x\ta\t\tb ", {u"x", u"a", u"b"}},
      {u"x \"unterminated quote", {u"x", u"unterminated quote"}},
      {u"Wardlet.exe 0x1A4 0x0", {u"Wardlet.exe", u"0x1A4", u"0x0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.line), c.args) << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
}

TEST(CommandLineToArgvW, AnEmptyLineNamesTheProgram) {
  const auto args = Split(u"");
  ASSERT_EQ(args.size(), 1u);
  EXPECT_FALSE(args[0].empty());
  EXPECT_EQ(CommandLineToArgvW(u"x", nullptr), nullptr);
}

}  // namespace
