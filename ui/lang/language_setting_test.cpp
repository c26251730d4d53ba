#include "ui/lang/language_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/temp_machine.h"
#include "platform/win32.h"

namespace korla::ui {
namespace {

class LanguageSettingTest : public testing::MachineTest {
 protected:
  void TearDown() override { SetDriverNameForLanguage(u""); }

  static void Store(const std::u16string& key, const std::u16string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(handle, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(handle);
  }
  static std::u16string Read() {
    WCHAR name[kLanguageNameChars] = {};
    ReadLanguageSetting(name);
    return name;
  }
};

TEST_F(LanguageSettingTest, ValueUnderTheDriversKey) {
  Store(u"Software\\KORLA QX-T7730N Series", u"Simplified_Chinese");
  EXPECT_EQ(Read(), u"");
  SetDriverNameForLanguage(u"KORLA QX-T7730N Series");
  EXPECT_EQ(Read(), u"Simplified_Chinese");
  SetDriverNameForLanguage(u"Other Driver");
  EXPECT_EQ(Read(), u"");
}

TEST_F(LanguageSettingTest, BeforeAnyDriverNameTheSoftwareKeyItself) {
  Store(u"Software", u"German");
  EXPECT_EQ(Read(), u"German");
}

TEST_F(LanguageSettingTest, ValueOfMoreThan256BytesIsNotReadable) {
  SetDriverNameForLanguage(u"D");
  Store(u"Software\\D", std::u16string(127, u'x'));
  EXPECT_EQ(Read(), std::u16string(127, u'x'));
  Store(u"Software\\D", std::u16string(128, u'x'));
  EXPECT_EQ(Read(), u"");
}

}  // namespace
}  // namespace korla::ui
