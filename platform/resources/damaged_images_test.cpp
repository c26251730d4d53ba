#include "platform/kernel/resource_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "platform/kernel/errors.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"
#include "platform/testing/temp_machine.h"

using namespace korla::resources;
using namespace korla::resources::testing;

namespace {

void PutU32(std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t v) { std::memcpy(&bytes[offset], &v, 4); }
void PutU16(std::vector<std::byte>& bytes, std::size_t offset, std::uint16_t v) { std::memcpy(&bytes[offset], &v, 2); }

constexpr std::size_t kEntry0 = 16;  // first directory entry
constexpr std::size_t kTypeField = 0, kNameField = 4, kOffsetField = 12, kSizeField = 16;

class DamagedImages : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    sound_ = ReadFile(BuiltModule("ResSample.dll"));
    ASSERT_TRUE(Image::Open(sound_));
  }

  // The offset of the first entry with a string name or type.
  std::size_t NamedEntry() const {
    const auto image = Image::Open(sound_);
    for (std::size_t i = 0; i < image->size(); ++i) {
      std::uint32_t name;
      std::memcpy(&name, &sound_[kEntry0 + i * 20 + kNameField], 4);
      if (name & format::kNameFlag) return kEntry0 + i * 20;
    }
    ADD_FAILURE() << "no named entry";
    return kEntry0;
  }

  std::vector<std::byte> sound_;
};

TEST_F(DamagedImages, AreRefusedByTheModuleLoader) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::byte>&)> damage;
  };
  const std::size_t named = NamedEntry();
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"cut in the header", [](auto& b) { b.resize(10); }},
      {"cut in the directory", [](auto& b) { b.resize(kEntry0 + 30); }},
      {"cut in the data", [](auto& b) { b.resize(b.size() - 1); }},
      {"wrong magic", [](auto& b) { b[0] = std::byte{'X'}; }},
      {"wrong version", [](auto& b) { PutU32(b, 4, 2); }},
      {"huge count", [](auto& b) { PutU32(b, 8, 0xFFFFFFFF); }},
      {"count past the end", [](auto& b) { PutU32(b, 8, static_cast<std::uint32_t>((b.size() - 16) / 20 + 1)); }},
      {"data offset past the end", [](auto& b) { PutU32(b, kEntry0 + kOffsetField, static_cast<std::uint32_t>(b.size() + 8)); }},
      {"huge data size", [](auto& b) { PutU32(b, kEntry0 + kSizeField, 0xFFFFFFFF); }},
      {"type id above 16 bits", [](auto& b) { PutU32(b, kEntry0 + kTypeField, 0x10000); }},
      {"name offset past the end",
       [](auto& b) { PutU32(b, kEntry0 + kNameField, format::kNameFlag | static_cast<std::uint32_t>(b.size())); }},
      {"odd name offset", [named](auto& b) {
         std::uint32_t key;
         std::memcpy(&key, &b[named + kNameField], 4);
         PutU32(b, named + kNameField, key + 1);
       }},
      {"huge name length", [named](auto& b) {
         std::uint32_t key;
         std::memcpy(&key, &b[named + kNameField], 4);
         PutU16(b, key & ~format::kNameFlag, 0xFFFF);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::byte> bytes = sound_;
    c.damage(bytes);
    EXPECT_FALSE(Image::Open(bytes)) << c.what;

    SetLastError(0);
    EXPECT_EQ(LoadModuleBytes(machine_, u"Damaged.dll", bytes), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.what;
  }
}

TEST_F(DamagedImages, StringBlocksAreReadWithinTheirBounds) {
  const auto image = Image::Open(sound_);
  DWORD error = 0;
  const auto block = image->Find({format::kString, {}}, {1, {}}, 0, false, &error);
  ASSERT_TRUE(block);
  const std::size_t at = static_cast<std::size_t>(block->data.data() - sound_.data());
  std::vector<std::byte> bytes = sound_;
  PutU16(bytes, at, 0xFFFF);  // the first string claims more than the block holds
  HMODULE module = LoadModuleBytes(machine_, u"Damaged.dll", bytes);
  ASSERT_NE(module, nullptr);
  WCHAR buffer[8];
  SetLastError(0);
  EXPECT_EQ(LoadStringW(module, 1, buffer, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
  EXPECT_EQ(LoadStringW(module, 5, buffer, 8), 0);
  FreeLibrary(module);
}

TEST_F(DamagedImages, RandomDamageNeverReadsOutside) {
  std::mt19937 random(13);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::byte> bytes = sound_;
    const int flips = 1 + static_cast<int>(random() % 4);
    // The magic stays, so that what the loader lets through meets the resource loaders.
    for (int i = 0; i < flips; ++i) bytes[4 + random() % (bytes.size() - 4)] = static_cast<std::byte>(random());
    if (random() % 4 == 0) bytes.resize(4 + random() % (bytes.size() - 4));
    HMODULE module = LoadModuleBytes(machine_, u"Damaged.dll", bytes);
    if (!module) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
      continue;
    }
    WCHAR buffer[32];
    for (UINT id : {1u, 17u, 4011u}) LoadStringW(module, id, buffer, 32);
    if (HRSRC found = FindResourceW(module, u"SPINNER", u"GIF")) {
      const std::span<const std::byte> image = korla::modules::ResourceImage(module);
      const auto* data = static_cast<const std::byte*>(LoadResource(module, found));
      const DWORD size = SizeofResource(module, found);
      ASSERT_GE(data, image.data());
      ASSERT_LE(data + size, image.data() + image.size());
    }
    FreeLibrary(module);
  }
}

}  // namespace
