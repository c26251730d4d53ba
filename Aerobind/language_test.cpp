/*
 * Tests the language choice on a simulated machine whose UI language each test sets. They cover
 * exact-name lookup, the mapping from LANGID to suffix, and the module path with its sticky
 * right-to-left flags over repeated SelectLanguageDll calls.
 */
#include "Aerobind/language.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_machine.h"

namespace aerobind {
namespace {

class AerobindLanguageTest : public korla::testing::MachineTest {
 protected:
  void SetUiLanguage(LANGID id) {
    korla::machine::Facts facts;
    facts.uiLanguage = id;
    machine_.SetFacts(facts);
  }
};

TEST_F(AerobindLanguageTest, NamesAreComparedExactly) {
  EXPECT_EQ(GetLanguageSuffix(u"English"), u"enus");
  EXPECT_EQ(GetLanguageSuffix(u"Traditional_Chinese"), u"zhtw");
  EXPECT_EQ(GetLanguageSuffix(u"Spanish"), u"esmx");
  for (const char16_t* other : {u"english", u"", u"English ", u"Danish", u"Chinese"}) EXPECT_EQ(GetLanguageSuffix(other), u"");
}

TEST_F(AerobindLanguageTest, UserInterfaceLanguagesGiveTheirSuffix) {
  const struct {
    LANGID id;
    const char16_t* suffix;
  } cases[] = {
      {1025, u"ar"},  {16385, u"ar"}, {1028, u"zhtw"}, {5124, u"zhtw"}, {2052, u"zhcn"}, {1041, u"ja"}, {1049, u"ru"},
      {2070, u"pt"},  {1034, u"esmx"}, {3082, u"esmx"}, {21514, u"esmx"}, {1036, u"fr"}, {6156, u"fr"}, {1045, u"pl"},
      {2064, u"it"},  {1055, u"tr"},  {2068, u"no"},   {2077, u"sv"},   {1037, u"he"},   {5127, u"de"}, {1033, u"enus"},
      {1030, u"enus"}, {1043, u"enus"}, {1051, u"enus"}, {4, u"enus"},  {7180, u"enus"}, {17409, u"enus"},
  };
  // Each id goes through the table index and back, so a suffix missing from the table would come
  // out as "enus".
  for (const auto& c : cases) {
    SetUiLanguage(c.id);
    EXPECT_EQ(LanguageSuffixAt(GetUiLanguageIndex()), c.suffix) << c.id;
  }
}

TEST_F(AerobindLanguageTest, TheModuleLiesBesideTheProgramAndRightToLeftStaysSet) {
  SetUiLanguage(3082);
  const std::u16string spanish = SelectLanguageDll(nullptr);
  EXPECT_TRUE(spanish.ends_with(u"\\Aeroglotesmx.dll")) << std::string(spanish.begin(), spanish.end());
  EXPECT_EQ(LanguageDllPath(), spanish);
  // Lowercase "english" misses the exact match, so the Spanish UI language still decides.
  EXPECT_TRUE(SelectLanguageDll(u"english").ends_with(u"\\Aeroglotesmx.dll"));
  EXPECT_FALSE(IsArabicLanguage() || IsHebrewLanguage());

  EXPECT_TRUE(SelectLanguageDll(u"Hebrew").ends_with(u"\\Aeroglothe.dll"));
  EXPECT_TRUE(IsHebrewLanguage());
  EXPECT_FALSE(IsArabicLanguage());
  SetUiLanguage(1025);
  // An empty name falls back to the UI language, which is now Arabic (1025).
  EXPECT_TRUE(SelectLanguageDll(u"").ends_with(u"\\Aeroglotar.dll"));
  EXPECT_TRUE(SelectLanguageDll(u"English").ends_with(u"\\Aeroglotenus.dll"));
  // Choosing English after Hebrew and Arabic leaves both flags set.
  EXPECT_TRUE(IsArabicLanguage() && IsHebrewLanguage());
}

}  // namespace
}  // namespace aerobind
