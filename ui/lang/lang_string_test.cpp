#include "ui/lang/lang_string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/resources/test_images.h"

namespace korla::ui {
namespace {

const HMODULE kEnglish = reinterpret_cast<HMODULE>(0x10000);
const HMODULE kChinese = reinterpret_cast<HMODULE>(0x20000);
std::map<HMODULE, std::vector<std::byte>> g_modules;

std::span<const std::byte> ServeModule(HMODULE module) {
  auto it = g_modules.find(module);
  return it == g_modules.end() ? std::span<const std::byte>() : it->second;
}

class LangStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_modules[kEnglish] = resources::testing::ReadFile(std::filesystem::path(KORLA_BIN_DIR) / "KVT30enus.dll");
    g_modules[kChinese] = resources::testing::ReadFile(std::filesystem::path(KORLA_BIN_DIR) / "KVT30zhcn.dll");
    resources::SetImageLookupForTest(&ServeModule);
  }
  void TearDown() override { resources::SetImageLookupForTest(nullptr); }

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
  EXPECT_EQ(Load(kEnglish, 4011, 512, &length), u"id:4011 missing!");
  EXPECT_EQ(length, 16);
  EXPECT_EQ(Load(nullptr, 146, 512, &length), u"id:146 missing!");
  EXPECT_EQ(length, 15);
  EXPECT_EQ(Load(kEnglish, 4011, 17, &length), u"id:4011 missing!");
  EXPECT_EQ(Load(kEnglish, 4011, 16, &length), u"");
  EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace korla::ui
