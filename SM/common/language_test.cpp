/*
 * Tests the choice of language module: a table of settings and system languages is checked against
 * the chosen file name, and the folder part of the full path is checked separately.
 */
#include "SM/common/language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SM/common/language_test_support.h"
#include "platform/testing/temp_machine.h"

namespace {

class StatusLanguage : public korla::testing::MachineTest {
 protected:
  void SetSetting(const std::optional<std::u16string>& value) {
    ASSERT_TRUE(korla::sm::testing::SetLanguageSetting(value));
  }
  std::u16string ChosenFile() {
    WCHAR path[MAX_PATH] = {};
    korla::sm::SelectLanguageDll(path);
    const std::u16string full(path);
    // Keeps only the part after the last backslash.
    return full.substr(full.rfind(u'\\') + 1);
  }
};

TEST_F(StatusLanguage, TheSettingOrElseTheSystemLanguageChoosesTheModule) {
  struct Case {
    std::optional<std::u16string> setting;
    LANGID system;
    std::u16string file;
  };
  // 0x0404 masks to 0x04 and so picks Simplified_Chinese. The system language matters only where
  // the setting is absent or empty, since a non-empty setting is never checked against it.
  const Case cases[] = {
      {u"Hebrew", 0x0409, u"Wardlethe.dll"},
      {u"Simplified_Chinese", 0x0409, u"Wardletzhcn.dll"},
      {u"english", 0x0804, u"Wardletenus.dll"},  // no exact match
      {u"", 0x0804, u"Wardletzhcn.dll"},         // empty counts as absent
      {std::nullopt, 0x040D, u"Wardletenus.dll"},  // Hebrew system: no row
      {std::nullopt, 0x0404, u"Wardletzhcn.dll"},  // Chinese (Taiwan) by its primary language
      {std::nullopt, 0x7C04, u"Wardletzhtw.dll"},
      {std::nullopt, 0x041F, u"Wardlettr.dll"},
  };
  // Each case sets both the machine's system language and the setting before choosing, so no case
  // relies on the one before it.
  for (const Case& c : cases) {
    korla::machine::Facts facts;
    facts.systemLanguage = c.system;
    machine_.SetFacts(facts);
    SetSetting(c.setting);
    EXPECT_EQ(ChosenFile(), c.file) << (c.setting ? std::string(c.setting->begin(), c.setting->end()) : "absent");
  }
}

TEST_F(StatusLanguage, ThePathIsTheProgramsFolderWithItsBackslash) {
  SetSetting(u"Simplified_Chinese");
  WCHAR program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::u16string expected(program);
  // The program's path up to and including its last backslash, followed by the module name.
  expected = expected.substr(0, expected.rfind(u'\\') + 1) + u"Wardletzhcn.dll";
  WCHAR path[MAX_PATH] = {};
  korla::sm::SelectLanguageDll(path);
  EXPECT_EQ(std::u16string(path), expected);
}

}  // namespace
