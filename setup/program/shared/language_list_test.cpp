// The offered languages, their names, the language of a run and its suffix.
#include "setup/program/shared/language_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/win32.h"
#include "platform/kernel/text.h"
#include "setup/operations/package_fixture.h"
#include "setup/program/shared/model_list.h"

namespace setup {
namespace {

// The fourteen keys in kLanguageKeys order, used to build a configuration and to offer every
// module.
constexpr const char16_t* kAllKeys[] = {u"Simplified_Chinese", u"Traditional_Chinese", u"German", u"Turkish", u"English",
                                        u"Russian", u"Arabic", u"French", u"Italian", u"Spanish", u"Japanese",
                                        u"Swedish", u"Norwegian", u"Hebrew"};

// UTF-8 for the XML text and for failure messages.
std::string Utf8(std::u16string_view text) { return korla::text::Utf16ToUtf8(text); }

// Ids absent from the table fall to English: 0x040A does so although 0x080A and later Spanish ids
// are mapped.
TEST(UiLanguageName, TheWholeIdentifierIsMapped) {
  const struct {
    LANGID id;
    std::u16string_view name;
  } cases[] = {
      {0x0804, u"Simplified_Chinese"}, {0x1404, u"Traditional_Chinese"}, {0x0409, u"English"}, {0x4809, u"English"},
      {0x4001, u"Arabic"},             {0x0407, u"German"},              {0x1407, u"German"},  {0x041F, u"Turkish"},
      {0x0415, u"Polish"},             {0x040D, u"Hebrew"},              {0x0814, u"Norwegian"}, {0x081D, u"Swedish"},
      {0x500A, u"Spanish"},            {0x040A, u"English"},             {0x0416, u"English"},   {0x0419, u"Russian"},
      {0x0411, u"Japanese"},           {0x180C, u"French"},              {0x0810, u"Italian"},   {0x0000, u"English"},
  };
  for (const auto& c : cases) EXPECT_EQ(UiLanguageNameOf(c.id), c.name) << std::hex << c.id;
}

// Cells come back as stored. Polish, Norwegian and Hebrew have no column of their own, so each
// reads the last one, and the Hebrew row's last cell is "Hebrew".
TEST(LanguageDisplayName, ComesFromTheUserInterfaceLanguagesColumn) {
  EXPECT_EQ(LanguageDisplayName(u"German", u"German"), u"deutsch");
  EXPECT_EQ(LanguageDisplayName(u"German", u"Arabic"), u"German");
  EXPECT_EQ(LanguageDisplayName(u"Italian", u"Turkish"), u"İtalyanca");
  EXPECT_EQ(LanguageDisplayName(u"Italian", u"Italian"), u"Italliano");  // so spelled
  EXPECT_EQ(LanguageDisplayName(u"Italian", u"Spanish"), u"Italiano");
  EXPECT_EQ(LanguageDisplayName(u"Italian", u"French"), u"Italien");
  EXPECT_EQ(LanguageDisplayName(u"Russian", u"Russian"), u"p\u0443\u0441\u0441\u043A\u0438\u0439");  // a Latin p
  for (std::u16string_view ui : {u"Polish", u"Norwegian", u"Hebrew"}) {
    EXPECT_EQ(LanguageDisplayName(u"Simplified_Chinese", ui), u"Forenklet kinesisk");
    EXPECT_EQ(LanguageDisplayName(u"Hebrew", ui), u"Hebrew");
  }
}

// Builds each case's package on the PackageTest fixture: a configuration, module files, the
// user-interface language and, when asked, a local printer.
class LanguageChoiceTest : public testing::PackageTest {
 protected:
  // A configuration offering language modules for these keys, of which the
  // files of `present` exist.
  void Offer(const std::vector<std::u16string_view>& present) {
    // Names one model, whose name the printer cases use as a driver name, and a module path per
    // key; its %Systembit% part must become x64 for the files written below to be found.
    std::string xml = "<SERTUP_INFO><MODEL><Model_Info type=\"3\">KORLA QX-T7730N Series</Model_Info></MODEL><DLL_SETUP>";
    for (const char16_t* key : kAllKeys)
      xml += "<source_dll ID=\"" + Utf8(key) + "\">%Systembit%\\Setup" + Utf8(key) + ".dll</source_dll>";
    // German gets the suffix "deu", English an empty one, and the rest none.
    xml += "</DLL_SETUP><SUFFIX><suffixName ID=\"German\">deu</suffixName><suffixName ID=\"English\"></suffixName></SUFFIX></SERTUP_INFO>";
    LoadConfig(xml);
    // Only the keys in present get a file, so only they are offered.
    for (std::u16string_view key : present)
      WriteFile(std::u16string(testing::kTestProgramFolder) + u"\\x64\\Setup" + std::u16string(key) + u".dll", "module");
  }
  // Changes the identifier the fixture's machine reports as the user-interface language.
  void SetUiLanguage(LANGID id) {
    auto facts = korla::machine::GetFacts();
    facts.uiLanguage = id;
    machine_.SetFacts(facts);
  }
  // A local printer "Office" on LPT1: with a driver of this name.
  void AddPrinterWithDriver(std::u16string driver) {
    std::u16string driverPath = std::u16string(korla::machine::kDriverDir) + u"\\LanguageTestDR.dll";
    WriteFile(driverPath, "driver");
    std::u16string environment = u"Windows x64", datatype = u"RAW";
    // Driver version 3 in the x64 environment; its driver, data and configuration files are all
    // the one written file, with RAW as the default datatype.
    DRIVER_INFO_3W info{3, driver.data(), environment.data(), driverPath.data(), driverPath.data(), driverPath.data(),
                        nullptr, nullptr, nullptr, datatype.data()};
    // An ASSERT in a void helper ends only the helper, not the test.
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    std::u16string name = u"Office", port = u"LPT1:";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = name.data();
    printer.pPortName = port.data();
    printer.pDriverName = driver.data();
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(handle, nullptr) << GetLastError();
    ClosePrinter(handle);
  }
  // Removes the printer first and its driver after, the reverse of the order in which they were
  // added.
  void RemovePrinterWithDriver(std::u16string driver) {
    std::u16string name = u"Office";
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &handle, &all));
    EXPECT_TRUE(DeletePrinter(handle));
    ClosePrinter(handle);
    EXPECT_TRUE(DeletePrinterDriverW(nullptr, nullptr, driver.data()));
  }
  // Just the shown names, in list order, to compare against a case.
  static std::vector<std::u16string> Names(const LanguageList& list) {
    std::vector<std::u16string> names;
    for (const auto& entry : list) names.push_back(entry.name);
    return names;
  }
};

// Polish (0x0415) has a name but no display column, so every language is named in the last column.
// Polish is not offered, so the first offered key runs, and with no printer, installedBefore, set
// true beforehand, is reset to false.
TEST_F(LanguageChoiceTest, APolishSystemWithAllModulesNamesThemInTheLastColumnAndRunsTheFirst) {
  SetUiLanguage(0x0415);
  Offer(std::vector<std::u16string_view>(std::begin(kAllKeys), std::end(kAllKeys)));
  const LanguageList offered = BuildLanguageList();
  ASSERT_EQ(offered.size(), 14u);
  EXPECT_EQ(offered.front().key, u"Simplified_Chinese");
  EXPECT_EQ(offered.front().name, u"Forenklet kinesisk");
  EXPECT_EQ(offered.back().name, u"Hebrew");
  bool installedBefore = true;
  EXPECT_EQ(ChooseRunLanguage(u"", offered, installedBefore), u"Simplified_Chinese");
  EXPECT_FALSE(installedBefore);
}

// Each case rebuilds the package, the stored language and the printers, then checks the offered
// names and the run's language. With German at 0x0407 the names follow key order, German before
// English. Under Arabic the German row's cell is "German". With nothing offered, English runs. A
// stored Turkish runs although it is not offered, and it sets installedBefore.
TEST_F(LanguageChoiceTest, TheLanguageOfARunFollowsTheChain) {
  const struct {
    LANGID ui;
    std::vector<std::u16string_view> present;
    std::u16string_view commandLine;
    bool stored;
    std::vector<std::u16string> names;
    std::u16string_view language;
    bool installedBefore;
    const char16_t* printerDriver = nullptr;  // the driver of a local printer; nullptr: no printer
  } cases[] = {
      {0x0407, {u"English", u"German"}, u"", false, {u"deutsch", u"englisch"}, u"German", false},
      {0x0401, {u"German", u"Arabic"}, u"", false, {u"German", u"العربية"}, u"Arabic", false},
      {0x0409, {}, u"", false, {}, u"English", false},
      {0x0409, {u"German"}, u"Hebrew", true, {u"German"}, u"Hebrew", false},  // the command line wins, not offered too
      {0x0409, {u"English", u"German"}, u"", true, {u"German", u"English"}, u"Turkish", true},
      // A printer on one of the configured models' drivers marks a repeat installation; the name must match exactly.
      {0x0409, {u"English"}, u"", false, {u"English"}, u"English", true, u"KORLA QX-T7730N Series"},
      {0x0409, {u"English"}, u"", false, {u"English"}, u"English", false, u"korla qx-t7730n series"},
      {0x0409, {u"English"}, u"", false, {u"English"}, u"English", false, u"KORLA QX-T7730N Series Fax"},
  };
  for (const auto& c : cases) {
    SetUiLanguage(c.ui);
    // Drops the previous case's module files so that only this case's are present.
    std::filesystem::remove_all(machine_.Host(std::u16string(testing::kTestProgramFolder) + u"\\x64"));
    Offer(c.present);
    // Clears a language stored by an earlier case.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\KORLA QX-T7730N Series");
    if (c.stored) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KORLA QX-T7730N Series", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
      const std::u16string turkish = u"Turkish";
      // The size counts bytes with the terminator: (7 + 1) * 2 = 16 for "Turkish".
      RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(turkish.c_str()), static_cast<DWORD>((turkish.size() + 1) * 2));
      RegCloseKey(key);
    }
    if (c.printerDriver) AddPrinterWithDriver(c.printerDriver);
    const LanguageList offered = BuildLanguageList();
    EXPECT_EQ(Names(offered), c.names) << Utf8(c.language);
    bool installedBefore = false;
    EXPECT_EQ(ChooseRunLanguage(c.commandLine, offered, installedBefore), c.language);
    EXPECT_EQ(installedBefore, c.installedBefore) << Utf8(c.language) << " " << Utf8(c.printerDriver ? c.printerDriver : u"");
    // The printer goes at the end of its case, so later cases start with none.
    if (c.printerDriver) RemovePrinterWithDriver(c.printerDriver);
  }
}

// German's configured suffix wins. English's is configured empty and Spanish has none, so both
// take the fixed one. Polish has no fixed suffix and "german" matches no key exactly, so both give
// "enus".
TEST_F(LanguageChoiceTest, TheSuffixIsConfiguredElseFixed) {
  Offer({});
  EXPECT_EQ(GetLanguageSuffix(u"German"), u"deu");
  EXPECT_EQ(GetLanguageSuffix(u"English"), u"enus");  // configured empty
  EXPECT_EQ(GetLanguageSuffix(u"Spanish"), u"esmx");
  EXPECT_EQ(GetLanguageSuffix(u"Polish"), u"enus");
  EXPECT_EQ(GetLanguageSuffix(u"german"), u"enus");
}

// The type must be exactly "1", so " 1" and "01" fail. Alpha also has a type "2" record, and one
// matching record is enough. The 200-character name is stored cut to 127 characters, so only the
// 127-character query matches, and an empty list matches nothing.
TEST_F(LanguageChoiceTest, ModelTypeOneIsExact) {
  LoadConfig("<SERTUP_INFO><MODEL><Model_Info type=\"2\">Alpha</Model_Info><Model_Info type=\"1\">Alpha</Model_Info>"
             "<Model_Info type=\" 1\">Beta</Model_Info><Model_Info type=\"01\">Gamma</Model_Info>"
             "<Model_Info type=\"1\">" + std::string(200, 'M') + "</Model_Info></MODEL></SERTUP_INFO>");
  const ModelList models = BuildModelList();
  ASSERT_EQ(models.size(), 5u);
  EXPECT_TRUE(IsModelType1(u"Alpha", models));
  EXPECT_FALSE(IsModelType1(u"alpha", models));
  EXPECT_FALSE(IsModelType1(u"Beta", models));
  EXPECT_FALSE(IsModelType1(u"Gamma", models));
  EXPECT_FALSE(IsModelType1(std::u16string(200, u'M').c_str(), models));
  EXPECT_TRUE(IsModelType1(std::u16string(127, u'M').c_str(), models));
  EXPECT_FALSE(IsModelType1(u"Alpha", {}));
}

}  // namespace
}  // namespace setup
