/*
 * Tests the product key writer and reader, the uninstall entry, the INF and language-DLL lookups
 * and the loaded texts against the package fixture's machine. Value and KeyExists read HKLM
 * directly, so the results are checked in the registry itself and not through the code under test.
 * Some tests change the machine's facts partway through, switching to 32-bit Windows or dropping
 * administrator rights, and the calls after that run under the new facts.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/inf_location.h"
#include "setup/operations/package_fixture.h"
#include "setup/operations/product_registry.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/operations/uninstall_entry.h"

namespace {

using setup::testing::PackageTest;

// A REG_SZ value of HKLM, or "<missing>".
std::u16string Value(const std::u16string& key, LPCWSTR name) {
  // Returns "<missing>" both when the key will not open and when the value is absent, so a test
  // cannot tell those two cases apart.
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return u"<missing>";
  WCHAR text[1024] = {};
  // The size leaves room for one character, so the zeroed array always keeps a terminator after
  // the data.
  DWORD size = sizeof text - sizeof(WCHAR);
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return u"<missing>";
  // A wrong type is a non-fatal failure, and the text is still returned for the caller's own
  // check.
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  return text;
}

bool KeyExists(const std::u16string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

class ProductRegistryTest : public PackageTest {};

// The second write overwrites the first, so every value read afterwards must come from the German
// run.
TEST_F(ProductRegistryTest, TheProductKeyHoldsTheRunAndThe32BitViewItsLanguage) {
  LoadPackage();
  const std::u16string key = u"Software\\KORLA QX-T7730N Series";
  ASSERT_EQ(WriteProductRegistry(u"KORLA QX-T7730N Series", u"French", u"fr", u"", u"1234"), 0u);
  // The address and time given here replace the empty address and 1234 written by the call before.
  EXPECT_EQ(WriteProductRegistry(u"KORLA QX-T7730N Series", u"German", u"de", u"192.0.2.7", u"5678"), 0u);
  const std::pair<LPCWSTR, std::u16string> expected[] = {
      {u"Language", u"German"}, {u"Suffix", u"de"}, {u"IP", u"192.0.2.7"}, {u"IP TIME", u"5678"}, {u"Printer", u"C:\\Program Files"},
      {u"Scanner", u"C:\\Program Files"}, {u"Scantool", u"C:\\Program Files"}, {u"Type", u"Printer"},
  };
  for (const auto& [name, text] : expected) EXPECT_EQ(Value(key, name), text) << korla::text::Utf16ToUtf8(name);
  for (const char16_t* subkey : {u"\\Printer", u"\\Scanner", u"\\Scantool"}) EXPECT_TRUE(KeyExists(key + subkey));
  EXPECT_EQ(Value(u"SOFTWARE\\Wow6432Node\\KORLA QX-T7730N Series", u"Language"), u"German");
  EXPECT_EQ(Value(u"SOFTWARE\\Wow6432Node\\KORLA QX-T7730N Series", u"Suffix"), u"de");

  // A key name without a Type entry writes an empty Type; 32-bit Windows has no Wow6432Node copy.
  korla::machine::Facts facts;
  // A fresh Facts object is used here, with only the 64-bit flag changed from its defaults.
  facts.is64Bit = false;
  machine_.SetFacts(facts);
  EXPECT_EQ(WriteProductRegistry(u"Fax Model", u"English", u"enus", u"", u"1"), 0u);
  // Fax Model has no Type entry in the package, so Type is written as empty text.
  EXPECT_EQ(Value(u"Software\\Fax Model", u"Type"), u"");
  EXPECT_FALSE(KeyExists(u"SOFTWARE\\Wow6432Node\\Fax Model"));

  // Without administrator rights the first write fails.
  facts.administrator = false;
  machine_.SetFacts(facts);
  // CreateKey fails first, so 3 comes back before any value is written.
  EXPECT_EQ(WriteProductRegistry(u"Other Model", u"English", u"enus", u"", u"1"), 3u);
}

TEST_F(ProductRegistryTest, TheStoredLanguageComesFromTheFirstModelWithAKey) {
  LoadConfig(R"(<SERTUP_INFO><MODEL>
    <Model_Info type="1">One</Model_Info><Model_Info type="2">Two</Model_Info><Model_Info type="3">Three</Model_Info>
  </MODEL></SERTUP_INFO>)");
  WCHAR language[128] = u"before";
  // No model has a product key yet, so the result is 3.
  EXPECT_EQ(ReadStoredLanguage(language), 3u);
  ASSERT_EQ(WriteProductRegistry(u"Three", u"Arabic", u"ar", u"", u"1"), 0u);
  // Three is found after One and Two fail to open, and its Language value is read back.
  EXPECT_EQ(ReadStoredLanguage(language), 0u);
  EXPECT_EQ(std::u16string(language), u"Arabic");

  // Two comes before Three in the model list, so its empty key now stops the search first.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Two", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  korla::text::CopyTruncated(u"kept", language, 128);
  // The result is 0 because Two's key opened, yet the language stays as it was, since Two has no
  // Language value.
  EXPECT_EQ(ReadStoredLanguage(language), 0u);
  EXPECT_EQ(std::u16string(language), u"kept");

  // An empty model list leaves nothing to try, so the result is 3.
  LoadConfig("<SERTUP_INFO><MODEL/></SERTUP_INFO>");
  EXPECT_EQ(ReadStoredLanguage(language), 3u);
}

TEST_F(ProductRegistryTest, TheUninstallEntryStartsTheInstalledUninstaller) {
  LoadPackage();
  const std::u16string key = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KORLA QX-T7730N Series";
  // Writing the entry twice with different languages must leave the same values each time.
  for (const char16_t* language : {u"English", u"Arabic"}) {
    ASSERT_EQ(WriteUninstallEntry(u"KORLA QX-T7730N Series", language), 0u);
    EXPECT_EQ(Value(key, u"DisplayName"), u"KORLA QX-T7730N Series");
    EXPECT_EQ(Value(key, u"DisplayIcon"), u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\KVT30.ico");
    EXPECT_EQ(Value(key, u"URLInfoAbout"), kMakerWebPage);
    EXPECT_EQ(Value(key, u"DisplayVersion"), u"1.0.0.3");
    EXPECT_EQ(Value(key, u"Publisher"), u"KORLA");
    EXPECT_EQ(Value(key, u"UninstallString"), u"\"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\KVT30Uninst.exe\"");
  }
  // Without the uninstaller in the package the command is the folder.
  ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\System32\\x64\\KVT30Uninst.exe"));
  ASSERT_EQ(WriteUninstallEntry(u"KORLA QX-T7730N Series", u"English"), 0u);
  EXPECT_EQ(Value(key, u"UninstallString"), u"\"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\"");
}

TEST_F(ProductRegistryTest, LanguageDllsAndInfFilesAreFoundInTheProgramFolder) {
  LoadConfig(R"(<SERTUP_INFO>
  <DLL_SETUP><source_dll ID="French">%Systembit%\fr.dll</source_dll></DLL_SETUP>
  <INF><Infinpackage ID="PRINTER">Driver\printer.inf</Infinpackage></INF>
  <SCINF><InfPath ID="Scanner Model">Scan\scanner.inf</InfPath></SCINF>
</SERTUP_INFO>)");
  WCHAR path[260] = {};
  GetLanguageDllPath(path, u"French");
  // The %Systembit% part of the configured path resolves to the x64 folder under the program
  // folder.
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32\\x64\\fr.dll");
  GetLanguageDllPath(path, u"German");
  // A language with no source_dll entry yields just the program folder with a trailing backslash.
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32\\");

  // Both INF files are listed in the configuration but neither exists yet.
  EXPECT_FALSE(PrinterInfExists());
  EXPECT_FALSE(ScannerInfExists(u"Scanner Model"));
  // A model without an InfPath entry counts as found.
  EXPECT_TRUE(ScannerInfExists(u"Printer Model"));
  WriteFile(u"C:\\Windows\\System32\\Driver\\printer.inf", "[Version]");
  WriteFile(u"C:\\Windows\\System32\\Scan\\scanner.inf", "[Version]");
  EXPECT_TRUE(PrinterInfExists());
  EXPECT_TRUE(ScannerInfExists(u"Scanner Model"));

  // No PRINTER entry names no file, not the program folder.
  LoadConfig("<SERTUP_INFO><INF/></SERTUP_INFO>");
  EXPECT_FALSE(PrinterInfExists());
}

TEST_F(ProductRegistryTest, TextsGetLineBreaksAndTheTitle) {
  LoadConfig("<SERTUP_INFO><Headingline><Content>QX-T7730N</Content></Headingline></SERTUP_INFO>");
  // The heading must be read before the texts are loaded, so that its content can appear in them.
  ReadHeadingLine();
  WCHAR text[1024] = u"untouched";
  LoadStringText(1, text);
  EXPECT_EQ(std::u16string(text), u"First line\nsecond line about QX-T7730N.");
  LoadStringText(2, text);
  EXPECT_EQ(std::u16string(text), u"QX-T7730N and QX-T7730N");
  LoadStringText(3, text);
  EXPECT_EQ(std::u16string(text), u"QX-T7730N and QX-T7730N");
}

}  // namespace
