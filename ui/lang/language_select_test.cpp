#include "ui/lang/language_select.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/testing/temp_machine.h"
#include "platform/win32.h"
#include "ui/devmode/devmode_init.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/driver_module.h"
#include "ui/lang/language_table.h"

namespace korla::ui {
namespace {

constexpr std::u16string_view kDriverName = u"KORLA QX-T7730N Series";

// A machine whose driver directory holds the English and Chinese language
// DLLs, with this module taken to live there. Each test runs in its own
// process, so the process-wide flags start clear.
class LanguageTest : public ::testing::Test {
 protected:
  explicit LanguageTest(machine::Facts facts = {}) : machine_(facts) {
    driverDir_ = machine_.Host(machine::kDriverDir);
    std::filesystem::create_directories(driverDir_);
    for (const char* dll : {"KVT30enus.dll", "KVT30zhcn.dll"})
      std::filesystem::copy_file(std::filesystem::path(KORLA_BIN_DIR) / dll, driverDir_ / dll);
    std::u16string anchor = std::u16string(machine::kDriverDir) + u"\\KVT30enus.dll";
    anchor_ = LoadLibraryW(anchor.c_str());
    SetDriverModuleHandle(anchor_);
    SetDriverNameForLanguage(kDriverName);
  }
  ~LanguageTest() override {
    SetDriverModuleHandle(nullptr);
    if (anchor_) FreeLibrary(anchor_);
  }

  void SetLanguage(std::u16string_view name) {
    std::u16string key = u"Software\\" + std::u16string(kDriverName);
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    std::u16string value(name);
    RegSetValueExW(handle, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(handle);
  }

  std::u16string Selected() {
    WCHAR buffer[MAX_PATH] = {};
    return SelectLanguageDll(buffer);
  }

  testing::TempMachine machine_;
  std::filesystem::path driverDir_;
  HMODULE anchor_ = nullptr;
};

TEST_F(LanguageTest, LowerCaseNameGivesEnglishAndNoFlag) {
  SetLanguage(u"german");
  EXPECT_EQ(Selected(), u"KVT30enus.dll");
  EXPECT_FALSE(UsesDecimalComma());
  EXPECT_FALSE(ReadsRightToLeft());
}

TEST_F(LanguageTest, MissingDllGivesEnglishButKeepsTheFlag) {
  SetLanguage(u"German");
  EXPECT_EQ(Selected(), u"KVT30enus.dll");
  EXPECT_TRUE(UsesDecimalComma());
}

TEST_F(LanguageTest, ChineseDllIsChosenWhenPresent) {
  SetLanguage(u"Simplified_Chinese");
  EXPECT_EQ(Selected(), u"KVT30zhcn.dll");
}

TEST_F(LanguageTest, RightToLeftLanguageWithItsDll) {
  std::filesystem::copy_file(driverDir_ / "KVT30enus.dll", driverDir_ / "KVT30ar.dll");
  SetLanguage(u"Arabic");
  EXPECT_EQ(Selected(), u"KVT30ar.dll");
  EXPECT_TRUE(ReadsRightToLeft());
  EXPECT_FALSE(UsesDecimalComma());
}

TEST_F(LanguageTest, HelpFileWhetherOrNotItExists) {
  SetLanguage(u"Spanish");
  WCHAR help[kHelpFileChars];
  EXPECT_EQ(std::u16string(GetHelpFileName(help)), u"\\3\\KVT30esmx.chm");
}

TEST_F(LanguageTest, EnglishStringsInTheDefaults) {
  SetLanguage(u"English");
  DriverDevmode record;
  ASSERT_EQ(InitDriverDevmode(&record, kDriverName.data()), 1);
  EXPECT_EQ(FieldText(record.Private.FavoriteName), u"Default Settings");
  EXPECT_EQ(FieldText(record.Private.Watermark.Name), u"[No Watermark]");
  EXPECT_EQ(FieldText(record.Public.dmDeviceName), kDriverName);
}

TEST_F(LanguageTest, ChineseStringsInTheDefaultsAndTheRepair) {
  SetLanguage(u"Simplified_Chinese");
  DriverDevmode record;
  ASSERT_EQ(InitDriverDevmode(&record, nullptr), 1);
  EXPECT_EQ(FieldText(record.Private.FavoriteName), u"\u9ed8\u8ba4\u8bbe\u7f6e");
  EXPECT_EQ(FieldText(record.Private.Watermark.Name), u"[\u65e0\u6c34\u5370]");

  DriverDevmode repaired = record;
  EXPECT_EQ(ValidatePrivateDevmode(&repaired.Private), S_OK);
  EXPECT_EQ(std::memcmp(&record, &repaired, sizeof record), 0);
  CopyToField(repaired.Private.FavoriteName, std::u16string(40, u'x'));
  EXPECT_EQ(ValidatePrivateDevmode(&repaired.Private), S_OK);
  EXPECT_EQ(FieldText(repaired.Private.FavoriteName), u"\u9ed8\u8ba4\u8bbe\u7f6e");
}

TEST_F(LanguageTest, NoLanguageDllLeavesTheFavoriteNameEmpty) {
  std::filesystem::remove(driverDir_ / "KVT30zhcn.dll");
  SetDriverModuleHandle(nullptr);
  PrivateDevmode priv;
  EXPECT_EQ(InitPrivateDevmode(&priv), S_OK);
  EXPECT_EQ(FieldText(priv.FavoriteName), u"");
  EXPECT_EQ(FieldText(priv.Watermark.Name), u"id:146 missing!");
}

TEST(DevmodeInit, MissingBlocks) {
  EXPECT_EQ(InitPublicDevmode(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(InitPrivateDevmode(nullptr), E_PENDING);
  EXPECT_EQ(ValidatePrivateDevmode(nullptr), E_PENDING);
  EXPECT_EQ(InitDriverDevmode(nullptr, nullptr), 0);
}

struct CountryCase {
  int country;
  bool a4;
};

class PaperByCountry : public ::testing::TestWithParam<CountryCase> {};

TEST_P(PaperByCountry, DefaultPaper) {
  machine::Facts facts;
  facts.countryCode = GetParam().country;
  testing::TempMachine machine(facts);
  EXPECT_EQ(UsesA4Paper(), GetParam().a4);
  DEVMODEW dm;
  ASSERT_EQ(InitPublicDevmode(&dm, nullptr), S_OK);
  EXPECT_EQ(dm.dmPaperSize, GetParam().a4 ? DMPAPER_A4 : DMPAPER_LETTER);
}

INSTANTIATE_TEST_SUITE_P(Countries, PaperByCountry,
                         ::testing::Values(CountryCase{1, false}, CountryCase{2, false}, CountryCase{52, false},
                                           CountryCase{507, false}, CountryCase{49, true}, CountryCase{81, true},
                                           CountryCase{86, true}));

class DefaultLanguageTest : public LanguageTest, public ::testing::WithParamInterface<std::pair<LANGID, const char16_t*>> {
 protected:
  static machine::Facts Facts() {
    machine::Facts facts;
    facts.systemLanguage = GetParam().first;
    return facts;
  }
  DefaultLanguageTest() : LanguageTest(Facts()) {}
};

TEST_P(DefaultLanguageTest, NoSettingUsesTheSystemLanguage) { EXPECT_EQ(Selected(), GetParam().second); }

INSTANTIATE_TEST_SUITE_P(LangIds, DefaultLanguageTest,
                         ::testing::Values(std::pair<LANGID, const char16_t*>{0x0C04, u"KVT30zhcn.dll"},
                                           std::pair<LANGID, const char16_t*>{0x040A, u"KVT30enus.dll"},
                                           std::pair<LANGID, const char16_t*>{0x2C01, u"KVT30enus.dll"}));

}  // namespace
}  // namespace korla::ui
