// The guide's language choice: the product key's `Language` value, the
// system language, and the DLLs present beside the program.
#include "Flipwise/language.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"

namespace flipwise {
namespace {

constexpr char16_t kDriver[] = u"KORLA QX-T7730N Series";

// UTF-16 bytes of the text, followed by two zero bytes as its terminator unless `terminated` is
// false.
std::vector<BYTE> Text(std::u16string_view text, bool terminated = true) {
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()),
                          reinterpret_cast<const BYTE*>(text.data() + text.size()));
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Defaults describe a REG_SZ value named Language; cases set only what differs.
struct Value {
  std::u16string name = u"Language";
  DWORD type = REG_SZ;
  std::vector<BYTE> data;
};

class LanguageTest : public ::testing::Test {
 protected:
  // This test program's folder is the system folder.
  static void InstallDll(const char* file) {
    ASSERT_TRUE(korla::kernel::InstallProgram(std::string(KORLA_BIN_DIR "/") + file,
                                              u"C:\\Windows\\System32\\" + korla::text::Utf8ToUtf16(file)));
  }
  static korla::machine::Facts SystemLanguage(LANGID id) {
    korla::machine::Facts facts;
    facts.systemLanguage = id;
    return facts;
  }
  // Creates the key if needed, then writes the value with its exact type and bytes, so malformed
  // data can be stored.
  static void Write(const std::u16string& keyPath, const Value& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  struct Choice {
    int index;
    std::u16string dll;
    bool operator==(const Choice&) const = default;
  };
  // Builds the key path the same way the guide does and hands SelectLanguageDll a buffer of
  // kDllNameSize.
  static Choice Select(std::u16string_view driver) {
    std::array<WCHAR, kDllNameSize> dll{};
    const int index = SelectLanguageDll(dll.data(), ProductKeyPath(driver).c_str());
    return {index, dll.data()};
  }
};

TEST_F(LanguageTest, ValueSystemLanguageAndDllsDecide) {
  const std::u16string longName = std::u16string(54, u'x') + u" Series";  // the key keeps its first 54 characters
  struct Case {
    const char* what;
    std::vector<Value> values = {};
    // Russian is never installed, so a Russian system falls back to English.
    std::vector<const char*> dlls = {"KVT30enus.dll", "KVT30zhcn.dll", "KVT30he.dll"};
    // 0x0409 is in no kLangIds entry, so it gives English.
    LANGID system = 0x0409;
    std::u16string driver = kDriver;
    // Values are written under keyDriver while Select reads under driver. Making them differ shows
    // which key is read.
    std::u16string keyDriver = kDriver;
    Choice expected;
    bool rightToLeft = false;
  };
  const std::vector<const char*> englishOnly = {"KVT30enus.dll"};
  // Where a value names nothing, the system language 0x0804 shows through as Simplified Chinese.
  // REG_DWORD fails the type check. {'H', 0, 'e'} yields one unterminated WCHAR. Empty data and
  // 16383 'A' bytes hold no terminator. 40000 bytes exceed the buffer and return ERROR_MORE_DATA.
  const Case cases[] = {
      {.what = "value present", .values = {{.data = Text(u"Simplified_Chinese")}}, .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "Hebrew reads right to left", .values = {{.data = Text(u"Hebrew")}}, .expected = {11, u"KVT30he.dll"},
       .rightToLeft = true},
      {.what = "Hebrew without its DLL", .values = {{.data = Text(u"Hebrew")}}, .dlls = englishOnly,
       .expected = {0, u"KVT30enus.dll"}},
      {.what = "no value: the system language", .system = 0x0804, .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "no value, a language without its DLL", .system = 0x0419, .expected = {0, u"KVT30enus.dll"}},
      {.what = "Hebrew system", .system = 0x040D, .expected = {11, u"KVT30he.dll"}, .rightToLeft = true},
      {.what = "lower case names no language", .values = {{.data = Text(u"simplified_chinese")}}, .system = 0x040D,
       .expected = {11, u"KVT30he.dll"}, .rightToLeft = true},
      {.what = "value name in other case is not taken",
       .values = {{.name = u"LANGUAGE", .data = Text(u"Simplified_Chinese")}}, .expected = {0, u"KVT30enus.dll"}},
      {.what = "the first value named Language decides",
       .values = {{.name = u"Other", .data = Text(u"Hebrew")}, {.data = Text(u"Simplified_Chinese")}},
       .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "key of a driver name cut to 54 characters", .values = {{.data = Text(u"Simplified_Chinese")}},
       .driver = longName, .keyDriver = longName.substr(0, 54), .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "key of the whole long name is not read", .values = {{.data = Text(u"Simplified_Chinese")}},
       .driver = longName, .keyDriver = longName, .expected = {0, u"KVT30enus.dll"}},
      {.what = "binary data", .values = {{.type = REG_BINARY, .data = Text(u"Simplified_Chinese")}},
       .expected = {0, u"KVT30enus.dll"}},
      {.what = "DWORD data", .values = {{.type = REG_DWORD, .data = {1, 0, 0, 0}}}, .system = 0x0804,
       .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "unterminated text", .values = {{.data = Text(u"Simplified_Chinese", false)}},
       .expected = {0, u"KVT30enus.dll"}},
      {.what = "odd length", .values = {{.data = {'H', 0, 'e'}}}, .system = 0x0804, .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "empty data", .values = {{.data = {}}}, .system = 0x0804, .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "16383 bytes", .values = {{.data = std::vector<BYTE>(16383, 'A')}}, .system = 0x0804,
       .expected = {1, u"KVT30zhcn.dll"}},
      {.what = "longer than the buffer", .values = {{.data = std::vector<BYTE>(40000, 'A')}}, .system = 0x0804,
       .expected = {1, u"KVT30zhcn.dll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own machine with the case's system language before installing its DLLs
    // and writing its values.
    korla::testing::TempMachine machine(SystemLanguage(c.system));
    for (const char* dll : c.dlls) InstallDll(dll);
    // ProductKeyPath(u"") is just the prefix, so keyDriver is appended uncut. The whole
    // 61-character long name thus makes a 70-character path, which the guide never opens.
    for (const Value& value : c.values) Write(ProductKeyPath(u"").append(c.keyDriver), value);
    const Choice choice = Select(c.driver);
    EXPECT_EQ(choice, c.expected) << choice.index << " " << korla::text::Utf16ToUtf8(choice.dll);
    EXPECT_EQ(ReadsRightToLeft(choice.index), c.rightToLeft);
  }
}

TEST_F(LanguageTest, NoKeyMeansTheSystemLanguage) {
  korla::testing::TempMachine machine(SystemLanguage(0x0C07));
  // With no key, only the system language counts: 0x0C07 is German, index 13.
  EXPECT_EQ(GetLanguageIndex(nullptr), 13);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Empty", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The key has no values. GetLanguageIndex closes it, so the test does not.
  EXPECT_EQ(GetLanguageIndex(key), 13);
}

TEST_F(LanguageTest, LangIdTable) {
  // 0x0809, 0x0000 and 0xFFFF are in no entry and give English.
  const std::pair<LANGID, int> cases[] = {{0x0C04, 1}, {0x0804, 1},  {0x0404, 12}, {0x0419, 2},  {0x0411, 3},
                                          {0x2401, 4}, {0x100C, 5},  {0x0810, 6},  {0x200A, 7},  {0x0814, 9},
                                          {0x041D, 10}, {0x040D, 11}, {0x0807, 13}, {0x041F, 14}, {0x0409, 0},
                                          {0x0809, 0}, {0x0000, 0},  {0xFFFF, 0}};
  for (const auto& [id, index] : cases) EXPECT_EQ(IndexOfLangId(id), index) << std::hex << id;
}

// The driver name is outside text: it only names a key, cut to 63 characters.
TEST_F(LanguageTest, DriverNamesOnlyNameAKey) {
  korla::testing::TempMachine machine;
  InstallDll("KVT30enus.dll");
  // Names with quotes, parent steps, shell characters, 300 characters, only backslashes, or
  // nothing at all. None has a key written, so each gives English.
  const std::u16string names[] = {u"\"KORLA\" QX-T7730N", u"..\\..\\SYSTEM\\Control", u"a;b|c&d`e$(f)>g<h*?",
                                  std::u16string(300, u'Q'), u"\\\\\\", u""};
  for (const auto& name : names) {
    const std::u16string path = ProductKeyPath(name);
    EXPECT_LE(path.size(), 63u);
    EXPECT_TRUE(path.starts_with(u"SOFTWARE\\"));
    EXPECT_EQ(Select(name), (Choice{0, u"KVT30enus.dll"}));
  }
  // 300 characters are cut to the 54 that fit after the 9-character prefix, making 63 in all.
  EXPECT_EQ(ProductKeyPath(std::u16string(300, u'Q')), u"SOFTWARE\\" + std::u16string(54, u'Q'));
}

}  // namespace
}  // namespace flipwise
