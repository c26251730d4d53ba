#include "ui/lang/language_table.h"

#include <gtest/gtest.h>

#include <string>

namespace korla::ui {
namespace {

TEST(LanguageTable, RowsByExactName) {
  EXPECT_EQ(FindLanguageRow(u"Simplified_Chinese").resourceDll, u"KVT30zhcn.dll");
  EXPECT_EQ(FindLanguageRow(u"Spanish").resourceDll, u"KVT30esmx.dll");
  EXPECT_EQ(FindLanguageRow(u"Spanish").helpFile, u"\\3\\KVT30esmx.chm");
  EXPECT_EQ(FindLanguageRow(u"German").flag, LanguageFlag::DecimalComma);
  EXPECT_EQ(FindLanguageRow(u"Hebrew").flag, LanguageFlag::RightToLeft);
  const LanguageRow& lower = FindLanguageRow(u"german");
  EXPECT_EQ(lower.resourceDll, u"KVT30enus.dll");
  EXPECT_EQ(lower.helpFile, u"\\3\\KVT30enus.chm");
  EXPECT_EQ(lower.flag, LanguageFlag::None);
  EXPECT_EQ(FindLanguageRow(u"").resourceDll, u"KVT30enus.dll");
}

TEST(LanguageTable, DefaultLanguageOfALangId) {
  const std::pair<LANGID, std::u16string_view> cases[] = {
      {0x0C04, u"Simplified_Chinese"}, {0x0804, u"Simplified_Chinese"}, {0x0404, u"Traditional_Chinese"},
      {0x040A, u"English"},           {0x080A, u"Spanish"},             {0x500A, u"Spanish"},
      {0x2C01, u"Arabic"},            {0x4001, u"Arabic"},              {0x4401, u"English"},
      {0x1407, u"German"},            {0x180C, u"French"},              {0x040D, u"Hebrew"},
      {0x0814, u"Norwegian"},         {0x081D, u"Swedish"},             {0x041F, u"Turkish"},
      {0x0419, u"Russian"},           {0x0411, u"Japanese"},            {0x0810, u"Italian"},
      {0x0409, u"English"},           {0x0000, u"English"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(LanguageNameForLangId(id), name) << std::hex << id;
}

}  // namespace
}  // namespace korla::ui
