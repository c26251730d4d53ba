#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/testing/temp_machine.h"

using korla::testing::MachineTest;

namespace {

std::string ToBytes(UINT cp, std::u16string_view s) {
  const int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr), n);
  return out;
}

std::u16string FromBytes(UINT cp, std::string_view s) {
  const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), out.data(), n), n);
  return out;
}

}  // namespace

class CodePages : public MachineTest {};

TEST_F(CodePages, RoundTripsEachCodePage) {
  struct Case {
    UINT cp;
    std::u16string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {1252, u"Caf\u00E9 \u20AC\u0081", "Caf\xE9 \x80\x81"},
      {437, u"\u00DC\u00BD\u2591", "\x9A\xAB\xB0"},
      {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
      {950, u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5"},
      {932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
      {1251, u"\u041F\u0440\u0438", "\xCF\xF0\xE8"},
      {1256, u"\u0633\u0644\u0627\u0645", "\xD3\xE1\xC7\xE3"},
      {1255, u"\u05E9\u05DC\u05D5\u05DD", "\xF9\xEC\xE5\xED"},
      {1254, u"\u011F\u00FC\u015F\u0130", "\xF0\xFC\xFE\xDD"},
      {CP_UTF8, u"\u00E9\u4E2D\U0001F600", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {CP_ACP, u"\u00E9", "\xE9"},
      {CP_THREAD_ACP, u"\u00E9", "\xE9"},
      {CP_OEMCP, u"\u00E9", "\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_TRUE(c.cp <= CP_THREAD_ACP || IsValidCodePage(c.cp));
    EXPECT_EQ(ToBytes(c.cp, c.text), c.bytes);
    EXPECT_EQ(FromBytes(c.cp, c.bytes), c.text);
  }
}

TEST_F(CodePages, AnsiAndOemCodePagesComeFromTheMachine) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  korla::machine::Facts facts;
  facts.ansiCodePage = 1251;
  facts.oemCodePage = 866;
  machine_.SetFacts(facts);
  EXPECT_EQ(GetACP(), 1251u);
  EXPECT_EQ(ToBytes(CP_ACP, u"\u041F"), "\xCF");
  EXPECT_EQ(ToBytes(CP_OEMCP, u"\u041F"), "\x8F");
  EXPECT_EQ(korla::text::ToAnsi(u"\u041F\u4E2D"), "\xCF?");
  EXPECT_EQ(korla::text::FromAnsi("\xCF"), u"\u041F");
}

TEST_F(CodePages, SizeProtocol) {
  WCHAR wide[8];
  // -1 counts the terminator; 0 asks the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 8), 4);
  EXPECT_EQ(std::u16string_view(wide), u"abc");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  char narrow[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  struct Bad {
    const char* what;
    std::function<int()> call;
    DWORD error;
  };
  const Bad bad[] = {
      {"no input", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"empty input", [&] { return MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"no output", [&] { return MultiByteToWideChar(CP_ACP, 0, "a", -1, nullptr, 8); }, ERROR_INVALID_PARAMETER},
      {"unknown page", [&] { return MultiByteToWideChar(12345, 0, "a", -1, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"utf-8 flags", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, wide, 8); }, ERROR_INVALID_FLAGS},
      {"utf-8 default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", -1, narrow, 8, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"strict 1252", [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", -1, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
  };
  for (const auto& b : bad) {
    SetLastError(0);
    EXPECT_EQ(b.call(), 0) << b.what;
    EXPECT_EQ(GetLastError(), b.error) << b.what;
  }
  EXPECT_FALSE(IsValidCodePage(12345));
  EXPECT_FALSE(IsValidCodePage(CP_ACP));
}

TEST_F(CodePages, InvalidInputAndDefaultCharacters) {
  WCHAR wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8), 2);
  EXPECT_EQ(wide[1], 0xFFFD);
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x93", 1, wide, 8), 0);  // lead byte without trail
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

  char narrow[8] = {};
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u4E2Db", 3, narrow, 8, nullptr, &used), 3);
  EXPECT_EQ(std::string(narrow, 3), "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\U0001F600", 3, narrow, 8, "#", &used), 2);  // a pair is one character
  EXPECT_EQ(std::string(narrow, 2), "a#");
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"ab", 2, narrow, 8, nullptr, &used), 2);
  EXPECT_FALSE(used);
  // A lone surrogate: U+FFFD in UTF-8, or a failure when asked.
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, narrow, 8, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(narrow, 5), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, narrow, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}
