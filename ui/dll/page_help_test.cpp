// Help on the pages of the document sheet: F1 on a control opens that
// control's topic, the sheet's Help button the page's topic.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/user/automation.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;

using PageHelpTest = OfficeSheetTest;

// The help topics asked for, as their context numbers.
std::vector<std::string> HelpContexts() {
  std::vector<std::string> contexts;
  std::ifstream log(machine::DebugLogPath());
  const std::regex help(R"(HtmlHelp HH_HELP_CONTEXT C:\\.+\\KVT30enus\.chm (\d+))");
  for (std::string line; std::getline(log, line);)
    if (std::smatch match; std::regex_match(line, match, help)) contexts.push_back(match[1]);
  return contexts;
}

TEST_F(PageHelpTest, F1AndTheHelpButtonOpenEachPagesTopics) {
  struct Case {
    const char16_t* tab;
    int control;  // one whose click changes nothing and keeps the focus
    const char* controlContext;
    const char* pageContext;
  };
  const Case cases[] = {
      {u"Basic", 1242, "1155", "500"},
      {u"Paper/Quality", 1064, "2002", "512"},
      {u"Layout", 1064, "2004", "506"},
      {u"Watermark", 1064, "2006", "513"},
  };
  DriverDevmode out{};
  PromptSheet(u"Office", Defaults(), out, u"Basic", [&cases](HWND sheet) {
    for (const Case& c : cases) {
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, c.tab));
      EXPECT_TRUE(automation::Click(sheet, c.control));
      EXPECT_TRUE(automation::PressKey(sheet, VK_F1));
      EXPECT_TRUE(automation::Click(sheet, IDHELP));
    }
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.insert(expected.end(), {c.controlContext, c.pageContext});
  EXPECT_EQ(HelpContexts(), expected);
}

}  // namespace
}  // namespace korla::ui::testing
