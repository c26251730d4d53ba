#include "ui/lang/lang_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/module.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"
#include "platform/testing/temp_machine.h"

namespace korla::ui {
namespace {

class LangStringTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    kEnglish = resources::testing::LoadBuiltModule("KVT30enus.dll");
    kChinese = resources::testing::LoadBuiltModule("KVT30zhcn.dll");
    ASSERT_NE(kEnglish, nullptr);
    ASSERT_NE(kChinese, nullptr);
  }
  void TearDown() override {
    FreeLibrary(kEnglish);
    FreeLibrary(kChinese);
  }
  HMODULE kEnglish = nullptr;
  HMODULE kChinese = nullptr;

  static std::u16string Load(HMODULE module, UINT id, int capacity, int* length = nullptr) {
    std::vector<WCHAR> buffer(static_cast<std::size_t>(capacity), u'?');
    int n = LoadLangString(module, id, buffer.data(), capacity);
    if (length) *length = n;
    return buffer.data();
  }
};

TEST_F(LangStringTest, BothLanguages) {
  EXPECT_EQ(Load(kEnglish, 146, 32), u"[No Watermark]");
  EXPECT_EQ(Load(kEnglish, 202, 256), u"Default Settings");
  EXPECT_EQ(Load(kChinese, 146, 32), u"[\u65e0\u6c34\u5370]");
  EXPECT_EQ(Load(kChinese, 202, 256), u"\u9ed8\u8ba4\u8bbe\u7f6e");
}

TEST_F(LangStringTest, MissingStringOrDllGivesTheReplacementWhenItFits) {
  int length = -1;
  EXPECT_EQ(Load(kEnglish, 4999, 512, &length), u"id:4999 missing!");
  EXPECT_EQ(length, 16);
  EXPECT_EQ(Load(nullptr, 146, 512, &length), u"id:146 missing!");
  EXPECT_EQ(length, 15);
  EXPECT_EQ(Load(kEnglish, 4999, 17, &length), u"id:4999 missing!");
  EXPECT_EQ(Load(kEnglish, 4999, 16, &length), u"");
  EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace korla::ui
