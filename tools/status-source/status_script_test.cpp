// The status source's script lines as the messages they write, and the
// bounds of what a script may ask for.
#include "tools/status-source/status_script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace source = korla::status_source;
using Action = source::ScriptStep::Action;
using Bytes = std::vector<std::uint8_t>;

TEST(StatusScript, LinesBecomeTheirMessagesAndWhatIsNotUnderstoodIsRefused) {
  struct Case {
    std::string line;
    std::optional<Action> action;  // nullopt: refused
    Bytes bytes;
    std::uint32_t waitMs = 0;
  };
  const Case cases[] = {
      {"printer P\xC3\xBC", Action::kWrite, source::NameMessage(8, u"P\u00FC")},
      {"  port USB001 \r", Action::kWrite, source::NameMessage(1, u"USB001")},
      {"toner 4294967295", Action::kWrite, source::ValueMessage(4, 0xFFFFFFFF)},
      {"code 40021", Action::kWrite, source::ValueMessage(3, 40021)},
      {"quit", Action::kWrite, source::Message(0, 4)},
      {"raw 0102 0a", Action::kWrite, {1, 2, 10}},
      {"# a note", Action::kNothing, {}},
      {"", Action::kNothing, {}},
      {"close", Action::kClose, {}},
      {"wait 600000", Action::kWait, {}, 600000},
      {"wait 600001", std::nullopt, {}},
      {"toner 4294967296", std::nullopt, {}},
      {"code -1", std::nullopt, {}},
      {"raw 0", std::nullopt, {}},
      {"raw zz", std::nullopt, {}},
      {"quit now", std::nullopt, {}},
      {"printer " + std::string(source::kMaxScriptLine, 'N'), std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    std::string error;
    const auto step = source::ParseScriptLine(c.line, error);
    ASSERT_EQ(step.has_value(), c.action.has_value()) << error;
    if (!step) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(step->action, *c.action);
    EXPECT_EQ(step->bytes, c.bytes);
    EXPECT_EQ(step->waitMs, c.waitMs);
  }
}

TEST(StatusScript, ALineLongerThanTheBoundEndsTheScriptUnread) {
  std::istringstream script("code 1\n" + std::string(source::kMaxScriptLine, 'x') + "\ncode 2\n" +
                            std::string(source::kMaxScriptLine + 1, 'y') + "\ncode 3\n");
  std::string line, error;
  ASSERT_TRUE(source::NextScriptLine(script, line, error));
  EXPECT_EQ(line, "code 1");
  ASSERT_TRUE(source::NextScriptLine(script, line, error));
  EXPECT_EQ(line.size(), source::kMaxScriptLine);
  ASSERT_TRUE(source::NextScriptLine(script, line, error));
  EXPECT_EQ(line, "code 2");
  EXPECT_FALSE(source::NextScriptLine(script, line, error));
  EXPECT_FALSE(error.empty());
  EXPECT_LE(line.size(), source::kMaxScriptLine);
}

}  // namespace
