#include "platform/kernel/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"

namespace {

using korla::testing::MachineTest;

class Profile : public MachineTest {
 protected:
  // Writes a file of the Windows directory byte for byte.
  void WriteFile(const char16_t* name, const std::string& bytes) {
    std::ofstream(machine_.Host(u"C:\\Windows\\" + std::u16string(name)), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadFile(const char16_t* name) {
    std::ifstream in(machine_.Host(u"C:\\Windows\\" + std::u16string(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* file = u"test.ini",
                            const char16_t* fallback = u"(default)") {
    WCHAR buffer[256];
    const DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer, 256, file);
    return std::u16string(buffer, n);
  }
  // A double-zero list as its strings.
  static std::vector<std::u16string> List(const WCHAR* buffer, DWORD length) {
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < length; i += static_cast<DWORD>(out.back().size()) + 1) out.emplace_back(buffer + i);
    return out;
  }
};

using Strings = std::vector<std::u16string>;

constexpr const char* kSample =
    "orphan=before any section\r\n"
    "; a comment\r\n"
    "[General]\r\n"
    "  Name = \" Quoted value \"  \r\n"
    "Plain=   spaced value   \r\n"
    "Single='x'\n"
    "Mismatched=\"abc'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Caf\xE9=na\xEFve\r\n"
    "[Broken\r\n"
    "a=1\r\n"
    "[general]\r\n"
    "Name=second section\r\n";

TEST_F(Profile, ReadsValuesAsWindowsDoes) {
  WriteFile(u"test.ini", kSample);
  struct Case {
    const char16_t* section;
    const char16_t* key;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {u"General", u"Name", u" Quoted value "},
      {u"GENERAL", u"plain", u"spaced value"},
      {u" general ", u" Plain ", u"spaced value"},
      {u"General", u"Single", u"x"},
      {u"General", u"Mismatched", u"\"abc'"},
      {u"General", u"Empty", u""},
      {u"General", u"NoEquals", u""},
      {u"General", u"caf\u00C9", u"na\u00EFve"},
      {u"Broken", u"a", u"1"},
      {u"General", u"orphan", u"(default)"},
      {u"Missing", u"Name", u"(default)"},
      {u"General", u"Missing", u"(default)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(c.section, c.key), c.expected) << korla::text::Utf16ToUtf8(c.key);
  // Trailing blanks of the default go; a NULL default is empty; a missing file gives the default.
  EXPECT_EQ(Get(u"General", u"Missing", u"test.ini", u"def  "), u"def");
  EXPECT_EQ(Get(u"General", u"Missing", u"test.ini", nullptr), u"");
  EXPECT_EQ(Get(u"General", u"Name", u"absent.ini"), u"(default)");
}

TEST_F(Profile, ListsSectionsAndKeysAsDoubleZeroLists) {
  WriteFile(u"test.ini", kSample);
  WCHAR buffer[256];
  DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"ignored", buffer, 256, u"test.ini");
  EXPECT_EQ(List(buffer, n), (Strings{u"General", u"Broken", u"general"}));
  EXPECT_EQ(buffer[n], 0);
  n = GetPrivateProfileStringW(u"general", nullptr, nullptr, buffer, 256, u"test.ini");
  EXPECT_EQ(List(buffer, n), (Strings{u"Name", u"Plain", u"Single", u"Mismatched", u"Empty", u"NoEquals", u"Caf\u00E9"}));

  n = GetPrivateProfileSectionW(u"GENERAL", buffer, 256, u"test.ini");
  EXPECT_EQ(List(buffer, n), (Strings{u"Name = \" Quoted value \"", u"Plain=   spaced value", u"Single='x'",
                                      u"Mismatched=\"abc'", u"Empty=", u"NoEquals", u"Caf\u00E9=na\u00EFve"}));

  // An empty list is two zeros.
  buffer[0] = buffer[1] = u'x';
  EXPECT_EQ(GetPrivateProfileStringW(u"Missing", nullptr, nullptr, buffer, 256, u"test.ini"), 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
}

TEST_F(Profile, CutsToTheBufferAsWindowsDoes) {
  WriteFile(u"test.ini", "[S]\r\nkey=abcdef\r\n[Second]\r\n");
  struct Case {
    const char16_t* section;
    const char16_t* key;
    DWORD size;
    DWORD result;
    std::u16string_view contents;  // including the zeros written
  };
  const Case cases[] = {
      {u"S", u"key", 7, 6, std::u16string_view(u"abcdef\0", 7)},
      {u"S", u"key", 4, 3, std::u16string_view(u"abc\0", 4)},  // size - 1
      {u"S", u"key", 1, 0, std::u16string_view(u"\0", 1)},
      {nullptr, nullptr, 10, 9, std::u16string_view(u"S\0Second\0\0", 10)},
      {nullptr, nullptr, 9, 7, std::u16string_view(u"S\0Secon\0\0", 9)},  // size - 2
      {nullptr, nullptr, 3, 1, std::u16string_view(u"S\0\0", 3)},
      {u"S", nullptr, 4, 2, std::u16string_view(u"ke\0\0", 4)},
  };
  for (const auto& c : cases) {
    WCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(GetPrivateProfileStringW(c.section, c.key, nullptr, buffer, c.size, u"test.ini"), c.result) << c.size;
    EXPECT_EQ(std::u16string_view(buffer, c.contents.size()), c.contents) << c.size;
  }
  WCHAR untouched = u'#';
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"key", nullptr, &untouched, 0, u"test.ini"), 0u);
  EXPECT_EQ(untouched, u'#');
}

TEST_F(Profile, ReadsIntegers) {
  WriteFile(u"test.ini", "[N]\r\na=42\r\nb=-1\r\nc=0x1F\r\nd=12abc\r\ne=abc\r\nf=\r\ng=\"7\"\r\n");
  struct Case {
    const char16_t* key;
    UINT expected;
  };
  const Case cases[] = {{u"a", 42}, {u"b", 0xFFFFFFFFu}, {u"c", 31}, {u"d", 12}, {u"e", 0}, {u"f", 99}, {u"g", 7}, {u"missing", 99}};
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 99, u"test.ini"), c.expected) << korla::text::Utf16ToUtf8(c.key);
}

TEST_F(Profile, WritesDeletesAndKeepsTheRest) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"Printer A", u"Status", u"3", u"state.ini"));  // a bare name: the Windows directory
  ASSERT_TRUE(WritePrivateProfileStringW(u"Printer A", u"Value", u"7", u"C:\\WINDOWS\\State.ini"));
  ASSERT_TRUE(WritePrivateProfileStringW(u"", u"Status", u"0", u"state.ini"));  // the empty section name
  ASSERT_TRUE(WritePrivateProfileStringW(u"printer a", u"STATUS", u"4", u"state.ini"));  // replaced in place
  EXPECT_EQ(ReadFile(u"state.ini"), "[Printer A]\r\nStatus=4\r\nValue=7\r\n[]\r\nStatus=0\r\n");
  EXPECT_EQ(Get(u"", u"status", u"state.ini"), u"0");

  WriteFile(u"test.ini", "; keep me\r\n[A]\r\nx=1\r\n\r\n; and me\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"z", u"3", u"test.ini"));
  ASSERT_TRUE(WritePrivateProfileStringW(u"B", u"y", nullptr, u"test.ini"));  // NULL value deletes the key
  EXPECT_EQ(ReadFile(u"test.ini"), "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n; and me\r\n[B]\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"a", nullptr, nullptr, u"test.ini"));  // NULL key deletes the section
  EXPECT_EQ(ReadFile(u"test.ini"), "; keep me\r\n[B]\r\n");

  // Deleting in a missing file leaves it missing.
  EXPECT_TRUE(WritePrivateProfileStringW(u"A", nullptr, nullptr, u"none.ini"));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\none.ini")));
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, u"test.ini"));

  ASSERT_TRUE(WritePrivateProfileSectionW(u"B", u"k1=v1\0k2=v2\0", u"test.ini"));
  EXPECT_EQ(ReadFile(u"test.ini"), "; keep me\r\n[B]\r\nk1=v1\r\nk2=v2\r\n");
  ASSERT_TRUE(WriteProfileStringW(u"windows", u"device", u"KORLA"));
  EXPECT_EQ(ReadFile(u"win.ini"), "[windows]\r\ndevice=KORLA\r\n");
  EXPECT_EQ(GetProfileIntW(u"windows", u"missing", 5), 5u);
}

TEST_F(Profile, KeepsEachFilesEncoding) {
  // UTF-16 LE with its mark stays UTF-16.
  std::u16string wide = u"[\u4E2D]\r\nname=\u0421\u043B\u043E\u0432\u043E\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : wide) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  WriteFile(u"wide.ini", bytes);
  EXPECT_EQ(Get(u"\u4E2D", u"NAME", u"wide.ini"), u"\u0421\u043B\u043E\u0432\u043E");
  ASSERT_TRUE(WritePrivateProfileStringW(u"\u4E2D", u"other", u"\u65E5\u672C", u"wide.ini"));
  const std::string written = ReadFile(u"wide.ini");
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Get(u"\u4E2D", u"other", u"wide.ini"), u"\u65E5\u672C");

  // Others are in the ANSI code page; what it lacks becomes '?'.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"caf\u00E9", u"\u65E5", u"ansi.ini"));
  EXPECT_EQ(ReadFile(u"ansi.ini"), "[S]\r\ncaf\xE9=?\r\n");

  char buffer[32];
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "na\xEFve", "ansi.ini"));
  EXPECT_EQ(GetPrivateProfileStringA("s", "K", "", buffer, sizeof buffer, "ansi.ini"), 5u);
  EXPECT_EQ(std::string(buffer), "na\xEFve");
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buffer, 4, "ansi.ini"), 3u);
  EXPECT_EQ(GetPrivateProfileIntA("S", "missing", -3, "ansi.ini"), static_cast<UINT>(-3));
}

TEST_F(Profile, BadFilesAndPaths) {
  // Garbage, NUL bytes and unterminated lines are read without harm.
  const char junk[] = "\0\x01[\xFF\xFE=\n[[[\n=\n]x=y\n[a]b]\nk=v";
  WriteFile(u"junk.ini", std::string(junk, sizeof junk - 1));
  WCHAR buffer[256];
  GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, 256, u"junk.ini");
  EXPECT_EQ(Get(u"a", u"k", u"junk.ini"), u"v");
  EXPECT_TRUE(WritePrivateProfileStringW(u"a", u"k", u"w", u"junk.ini"));

  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\No\\Such\\Folder\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\..\\..\\escape.ini"));
  EXPECT_EQ(Get(u"S", u"k", u"C:\\No\\Such\\Folder\\x.ini"), u"(default)");

  WriteFile(u"locked.ini", "[S]\r\nk=v\r\n");
  ::chmod(machine_.Host(u"C:\\Windows\\locked.ini").c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"changed", u"locked.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Get(u"S", u"k", u"locked.ini"), u"v");
}

TEST_F(Profile, SeveralProcessesAndThreadsWritingAtOnceLoseNoKey) {
  constexpr int kWriters = 5, kKeys = 40, kThreads = 3;
  std::vector<int> pids;
  for (int w = 0; w < kWriters; ++w)
    pids.push_back(korla::testing::Spawn({PROFILE_WRITER, "shared.ini", std::to_string(w), std::to_string(kKeys)}));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int k = 0; k < kKeys; ++k) {
        const std::u16string key = korla::text::Utf8ToUtf16("t" + std::to_string(t) + "_" + std::to_string(k));
        EXPECT_TRUE(WritePrivateProfileStringW(u"Threads", key.c_str(), u"1", u"shared.ini"));
      }
    });
  for (auto& thread : threads) thread.join();
  for (int pid : pids) {
    ASSERT_GT(pid, 0);
    EXPECT_EQ(korla::testing::Wait(pid), 0);
  }
  std::vector<WCHAR> buffer(65536);
  const DWORD n = GetPrivateProfileStringW(u"Shared", nullptr, nullptr, buffer.data(), 65536, u"shared.ini");
  EXPECT_EQ(List(buffer.data(), n).size(), static_cast<std::size_t>(kWriters * kKeys));
  const DWORD m = GetPrivateProfileStringW(u"Threads", nullptr, nullptr, buffer.data(), 65536, u"shared.ini");
  EXPECT_EQ(List(buffer.data(), m).size(), static_cast<std::size_t>(kThreads * kKeys));
  for (int w = 0; w < kWriters; ++w) {
    const std::u16string own = korla::text::Utf8ToUtf16("Writer" + std::to_string(w));
    for (int k = 0; k < kKeys; ++k) {
      const std::u16string key = korla::text::Utf8ToUtf16("w" + std::to_string(w) + "_" + std::to_string(k));
      EXPECT_EQ(GetPrivateProfileIntW(u"Shared", key.c_str(), -1, u"shared.ini"), static_cast<UINT>(k));
      EXPECT_EQ(GetPrivateProfileIntW(own.c_str(), key.c_str(), -1, u"shared.ini"), static_cast<UINT>(k));
    }
  }
}

}  // namespace
