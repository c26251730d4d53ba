#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/resources/image.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_images.h"
#include "platform/testing/temp_machine.h"

using korla::resources::testing::ReadFile;

namespace {

const HMODULE kEnglish = reinterpret_cast<HMODULE>(0x10000);
const HMODULE kChinese = reinterpret_cast<HMODULE>(0x20000);
std::map<HMODULE, std::vector<std::byte>> g_modules;

std::span<const std::byte> ServeModule(HMODULE module) {
  const auto it = g_modules.find(module);
  return it == g_modules.end() ? std::span<const std::byte>() : it->second;
}

std::vector<std::byte> Module(const char* name) { return ReadFile(std::filesystem::path(KORLA_BIN_DIR) / name); }

class LanguageModules : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    g_modules[kEnglish] = Module("KVT30enus.dll");
    g_modules[kChinese] = Module("KVT30zhcn.dll");
    korla::resources::SetImageLookupForTest(&ServeModule);
  }
  void TearDown() override { korla::resources::SetImageLookupForTest(nullptr); }

  static std::u16string String(HMODULE module, UINT id) {
    WCHAR buffer[512];
    const int length = LoadStringW(module, id, buffer, 512);
    return std::u16string(buffer, length);
  }
};

TEST_F(LanguageModules, GiveTheSettingsRecordItsTexts) {
  EXPECT_EQ(String(kEnglish, 146), u"[No Watermark]");
  EXPECT_EQ(String(kEnglish, 202), u"Default Settings");
  EXPECT_EQ(String(kChinese, 146), u"[无水印]");
  EXPECT_EQ(String(kChinese, 202), u"默认设置");
}

TEST_F(LanguageModules, HoldEveryStringTheDriverAsksForWithinItsField) {
  // Id and the longest text the field that receives it keeps.
  std::vector<std::pair<UINT, std::size_t>> ids = {
      {146, 31}, {202, 32}, {207, 255}, {106, 257}, {216, 257}, {126, 257}, {224, 257}, {274, 257}, {4017, 23}, {4018, 23}};
  for (UINT paper : {108, 116, 110, 118, 123, 120, 121, 122, 119, 4063, 4064, 4065, 4067, 4068, 340, 4069, 111, 109,
                     4070, 411, 4072, 4073, 4074, 6001, 6002, 6003, 6004, 6005})
    ids.emplace_back(paper, 63);
  for (HMODULE module : {kEnglish, kChinese}) {
    for (const auto& [id, longest] : ids) {
      const std::u16string text = String(module, id);
      EXPECT_FALSE(text.empty()) << id;
      EXPECT_LE(text.size(), longest) << id;
    }
  }
}

TEST_F(LanguageModules, ThePictureModuleIsAnEmptyResourceModule) {
  const auto bytes = Module("KVT30ResBmp.dll");
  const auto image = korla::resources::Image::Open(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), 0u);
}

}  // namespace
