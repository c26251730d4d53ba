// The command-line decision of setup.exe.
#include <gtest/gtest.h>

#include "setup/program/start_request.h"

namespace setup {
namespace {

TEST(StartRequest, TheCommandLineDecidesModeLanguageAndWait) {
  // A key exactly at the limit is kept; one character more gives no language but still the wait.
  const std::u16string longKey(kMaxLanguageArgument, u'k');
  const std::u16string tooLongKey = longKey + u"k";
  // The rows show that only the first argument picks the mode: a later -install after -UNINSTALL
  // is ignored, and a bare "install" or "/uninstall" selects nothing.
  const struct {
    std::u16string line;
    SetupMode mode;
    std::u16string language;
    bool wait;
  } cases[] = {
      {u"setup.exe", SetupMode::kInstall, u"", false},
      {u"\"C:\\Package Folder\\setup.exe\"", SetupMode::kInstall, u"", false},
      {u"setup.exe -uninstall", SetupMode::kUninstall, u"", false},
      {u"setup.exe -UNINSTALL -install -Languange German", SetupMode::kUninstall, u"", false},
      {u"setup.exe -install -Languange German", SetupMode::kInstall, u"German", true},
      {u"setup.exe -INSTALL -languange German", SetupMode::kInstall, u"German", true},
      {u"setup.exe -install -Languange Simplified_Chinese extra", SetupMode::kInstall, u"Simplified_Chinese", true},
      {u"setup.exe -install -Languange", SetupMode::kInstall, u"", true},
      {u"setup.exe -install German", SetupMode::kInstall, u"", true},
      {u"setup.exe -install -Language German", SetupMode::kInstall, u"", true},  // the switch is spelled -Languange
      {u"setup.exe -install -Languange \"Two Words\"", SetupMode::kInstall, u"Two Words", true},
      {u"setup.exe -install -Languange " + longKey, SetupMode::kInstall, longKey, true},
      {u"setup.exe -install -Languange " + tooLongKey, SetupMode::kInstall, u"", true},
      {u"setup.exe -\u0130nstall -Languange German", SetupMode::kInstall, u"", false},  // A to Z only ignore case
      {u"setup.exe install", SetupMode::kInstall, u"", false},
      {u"setup.exe /uninstall", SetupMode::kInstall, u"", false},
  };
  // Every line goes through the string overload, so splitting and quoting are exercised as well;
  // "\"Two Words\"" arrives as one argument.
  for (const auto& c : cases) {
    const auto request = DecideStart(c.line);
    // Every row can be split, so a nullopt stops the whole test here.
    ASSERT_TRUE(request);
    // For the failure message the line is narrowed to std::string unit by unit, so non-ASCII units
    // keep only their low byte.
    EXPECT_EQ(request->mode, c.mode) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(request->language, c.language) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(request->waitBeforeInstanceTest, c.wait) << std::string(c.line.begin(), c.line.end());
  }
}

}  // namespace
}  // namespace setup
