/*
 * Tests of the shared data file inside a test machine. They check where its path lands, that a new
 * file is UTF-16 with a byte-order mark, that a read-only file is made writable without losing
 * sections, and that concurrent writers keep every key.
 */
#include "SM/common/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/testing/temp_machine.h"

namespace {

class DataFile : public korla::testing::MachineTest {
 protected:
  // The path is built with its folders made, and the test fails at once when the shell gives no
  // folder.
  void SetUp() override { ASSERT_TRUE(korla::sm::BuildDataFilePath(path_, true)); }
  std::u16string Value(LPCWSTR section, LPCWSTR key) {
    WCHAR text[64] = {};
    // A missing key reads as "<absent>", which no written value equals.
    GetPrivateProfileStringW(section, key, u"<absent>", text, 64, path_);
    return text;
  }
  std::filesystem::path HostFile() { return machine_.Host(path_); }
  WCHAR path_[MAX_PATH] = {};
};

TEST_F(DataFile, LivesUnderCommonApplicationDataAndStartsAsUtf16) {
  EXPECT_TRUE(std::u16string_view(path_).ends_with(u"\\KORLA\\KVT30\\Wardlet.dat"));
  // Two names that the ANSI code page would both turn into "??".
  korla::sm::WriteDataValue(path_, u"\u6253\u5370", u"Status", u"2");
  korla::sm::WriteDataValue(path_, u"\u0416\u0416", u"Status", u"4");
  EXPECT_EQ(Value(u"\u6253\u5370", u"Status"), u"2");
  EXPECT_EQ(Value(u"\u0416\u0416", u"Status"), u"4");
  std::ifstream in(HostFile(), std::ios::binary);
  char mark[2] = {};
  in.read(mark, 2);
  EXPECT_EQ(static_cast<unsigned char>(mark[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(mark[1]), 0xFE);
}

// All five plain tries fail on the read-only file, so the value gets in only through the attribute
// reset, and the older sections must survive it.
TEST_F(DataFile, AReadOnlyFileIsMadeWritableAndKeepsEveryPrintersSection) {
  korla::sm::WriteDataValue(path_, u"P1", u"Status", u"2");
  korla::sm::WriteDataValue(path_, u"P2", u"Status", u"4");
  ASSERT_TRUE(SetFileAttributesW(path_, FILE_ATTRIBUTE_READONLY));
  korla::sm::WriteDataValue(path_, u"P2", u"RunMode", u"1");
  EXPECT_EQ(Value(u"P2", u"RunMode"), u"1");
  EXPECT_EQ(Value(u"P2", u"Status"), u"4");
  EXPECT_EQ(Value(u"P1", u"Status"), u"2");
  EXPECT_EQ(GetFileAttributesW(path_) & FILE_ATTRIBUTE_READONLY, 0u);
  std::ifstream in(HostFile(), std::ios::binary);
  EXPECT_EQ(in.get(), 0xFF);  // still UTF-16
}

// Three threads write 40 distinct keys each into one section at the same time, and all 120 must be
// present afterwards.
TEST_F(DataFile, WritersAtOnceLoseNoKey) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([this, w] {
      for (int k = 0; k < 40; ++k) {
        // A key is K, then the writer's letter, then the key's letter: writer 1 with key 2 gives
        // "KbC".
        const std::u16string key = u"K" + std::u16string(1, static_cast<char16_t>(u'a' + w)) +
                                   std::u16string(1, static_cast<char16_t>(u'A' + k));
        korla::sm::WriteDataValue(path_, u"P1", key.c_str(), u"1");
      }
    });
  for (auto& writer : writers) writer.join();
  for (int w = 0; w < 3; ++w)
    for (int k = 0; k < 40; ++k) {
      const std::u16string key = u"K" + std::u16string(1, static_cast<char16_t>(u'a' + w)) +
                                 std::u16string(1, static_cast<char16_t>(u'A' + k));
      EXPECT_EQ(Value(u"P1", key.c_str()), u"1");
    }
}

}  // namespace
