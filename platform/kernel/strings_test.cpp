#include "platform/kernel/strings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

using korla::text::Format;
using korla::text::Utf16ToUtf8;

TEST(Format, ConversionsFlagsAndSizesAsTheWindowsRuntime) {
  struct Case {
    std::u16string expected, actual;
  };
  const Case cases[] = {
      {u"42 -7", Format(u"%d %i", 42, -7)},
      {u"05|007|  -3", Format(u"%02d|%.3d|%4d", 5, 7, -3)},
      {u"ab        |", Format(u"%-10s|", u"ab")},
      {u"   42|42   |", Format(u"%*d|%-*d|", 5, 42, 5, 42)},
      {u"-1234567890123 9876543210123", Format(u"%I64d %lld", -1234567890123LL, 9876543210123LL)},
      {u"4294967295 -5 4294967291", Format(u"%u %ld %lu", 0xFFFFFFFFu, LONG{-5}, ULONG{0xFFFFFFFBu})},
      {u"ff FF 0000BEEF 0xff 17", Format(u"%x %X %08X %#x %o", 255, 255, 0xBEEF, 255, 15)},
      {u"+5 4464 -2147483648", Format(u"%+d %hd %d", 5, 70000, INT_MIN)},
      {u"wide narrow narrow wide", Format(u"%s %S %hs %ls", u"wide", "narrow", "narrow", u"wide")},
      {u"A B C", Format(u"%c %lc %hc", u'A', u'B', 'C')},
      {u"100%", Format(u"%d%%", 100)},
      {u"0000000000001234", Format(u"%p", reinterpret_cast<void*>(0x1234))},
      {u"abc|(null)", Format(u"%.3s|%s", u"abcdef", static_cast<const char16_t*>(nullptr))},
      {u"  x|x  ", Format(u"%3c|%-3c", u'x', u'x')},
      {u"%y", Format(u"%y")},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.actual), Utf16ToUtf8(c.expected));
}

TEST(Format, FixedPointRoundsHalfAwayFromZeroOnTheExactBinaryValue) {
  struct Case {
    const char16_t* format;
    double value;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"%.2f", 0.125, u"0.13"},       // exactly half: away from zero
      {u"%.0f", 2.5, u"3"},            // exactly half
      {u"%.0f", -2.5, u"-3"},          // exactly half, negative
      {u"%.1f", 0.25, u"0.3"},         // exactly half
      {u"%.1f", 0.05, u"0.1"},         // binary value a little above half
      {u"%.2f", 2.675, u"2.67"},       // binary value a little below half
      {u"%.2f", 99.995, u"100.00"},    // above half, carries into a new digit
      {u"%.1f", 1.45, u"1.4"},         // below half
      {u"%f", 1.5, u"1.500000"},       // default precision
      {u"%8.3f", -3.14159, u"  -3.142"},
      {u"%08.2f", -1.5, u"-0001.50"},
      {u"%.2f", -0.001, u"-0.00"},
      {u"%.0f", 0.5, u"1"},
      {u"%#.0f", 3.0, u"3."},
      {u"%.3f", 1e20, u"100000000000000000000.000"},
      {u"%+.1f", 2.25, u"+2.3"},
      {u"%e", 12345.678, u"1.234568e+04"},
      {u"%g", 0.0001, u"0.0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(Format(c.format, c.value)), Utf16ToUtf8(c.expected)) << Utf16ToUtf8(c.format);
}

TEST(Format, BufferFunctionsTruncateOrRefuseAsDocumented) {
  char16_t buf[8];
  EXPECT_EQ(swprintf_s(buf, 8, u"%d-%s", 12, u"ab"), 5);
  EXPECT_EQ(std::u16string(buf), u"12-ab");
  EXPECT_EQ(swprintf_s(buf, 8, u"%s", u"too long!"), -1);
  EXPECT_EQ(buf[0], 0);

  EXPECT_EQ(_snwprintf_s(buf, 8, _TRUNCATE, u"%s", u"0123456789"), -1);
  EXPECT_EQ(std::u16string(buf), u"0123456");
  EXPECT_EQ(_snwprintf_s(buf, 8, 3, u"%s", u"abcdef"), -1);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(_snwprintf_s(buf, 8, 3, u"%s", u"ab"), 2);

  EXPECT_EQ(StringCchPrintfW(buf, 8, u"%d", 1234567), S_OK);
  EXPECT_EQ(std::u16string(buf), u"1234567");
  EXPECT_EQ(StringCchPrintfW(buf, 8, u"%d", 12345678), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"1234567");
  EXPECT_EQ(StringCchPrintfW(buf, 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(_scwprintf(u"%05d", 3), 5);

  char16_t big[2000];
  std::u16string longText(1500, u'x');
  EXPECT_EQ(wsprintfW(big, u"%s", longText.c_str()), 1023);  // wsprintf's 1024-character limit
  EXPECT_EQ(wcslen(big), 1023u);
}

TEST(Format, NarrowFunctionsSwapTheMeaningOfSAndUpperS) {
  char buf[64];
  EXPECT_EQ(sprintf_s(buf, sizeof buf, "%s/%S/%ls/%.1f", "narrow", u"wide", u"wide", 0.25), 20);
  EXPECT_STREQ(buf, "narrow/wide/wide/0.3");
  EXPECT_EQ(sprintf_s(buf, 4, "%s", "long"), -1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(wsprintfA(buf, "%c%03u", 'n', 7u), 4);
  EXPECT_STREQ(buf, "n007");
}

TEST(Strings, SecureCopiesReportErrorsAndEmptyTheDestination) {
  char16_t buf[6] = u"xxxxx";
  EXPECT_EQ(wcscpy_s(buf, 6, u"abc"), 0);
  EXPECT_EQ(wcscat_s(buf, 6, u"de"), 0);
  EXPECT_EQ(std::u16string(buf), u"abcde");
  EXPECT_EQ(wcscat_s(buf, 6, u"f"), ERANGE);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(wcscpy_s(buf, 6, u"abcdef"), ERANGE);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(wcscpy_s(buf, 6, nullptr), EINVAL);
  EXPECT_EQ(wcsncpy_s(buf, 6, u"abcdefgh", 3), 0);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(wcsncpy_s(buf, 6, u"abcdefgh", _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::u16string(buf), u"abcde");
  EXPECT_EQ(wcsncpy_s(buf, 6, u"abcdefgh", 7), ERANGE);
}

TEST(Strings, SearchCompareAndConvert) {
  const char16_t* s = u"C:\\Windows\\System32\\file.txt";
  EXPECT_EQ(wcslen(s), 28u);
  EXPECT_EQ(wcschr(s, u'\\') - s, 2);
  EXPECT_EQ(wcsrchr(s, u'\\') - s, 19);
  EXPECT_EQ(wcsstr(s, u"System") - s, 11);
  EXPECT_EQ(wcsstr(s, u"system"), nullptr);
  EXPECT_EQ(wcschr(s, u'\0') - s, 28);
  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_EQ(wcsncmp(u"abc", u"abd", 2), 0);
  EXPECT_EQ(_wcsicmp(u"Hello", u"hELLO"), 0);
  EXPECT_LT(_wcsicmp(u"a", u"B"), 0);
  EXPECT_EQ(_wcsnicmp(u"KORLA-x", u"korla-y", 6), 0);
  EXPECT_EQ(_stricmp("Printer", "PRINTER"), 0);
  EXPECT_EQ(lstrcmpiW(u"Straße", u"STRASSE") != 0, true);
  EXPECT_EQ(lstrcmpiW(u"Ärger", u"äRGER"), 0);
  EXPECT_EQ(lstrcmpW(u"b", u"a"), 1);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenA("four"), 4);

  char16_t buf[8];
  EXPECT_EQ(lstrcpynW(buf, u"abcdefghij", 5), buf);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  lstrcatW(lstrcpyW(buf, u"ab"), u"cd");
  EXPECT_EQ(std::u16string(buf), u"abcd");

  char16_t* end = nullptr;
  EXPECT_EQ(wcstol(u"  -42xyz", &end, 10), -42);
  EXPECT_EQ(std::u16string(end), u"xyz");
  EXPECT_EQ(wcstol(u"0x1F", nullptr, 0), 31);
  EXPECT_EQ(wcstol(u"99999999999", nullptr, 10), LONG{0x7FFFFFFF});
  EXPECT_EQ(wcstol(u"-99999999999", nullptr, 10), static_cast<LONG>(0x80000000u));
  EXPECT_EQ(wcstoul(u"ffffffff", nullptr, 16), 0xFFFFFFFFu);
  EXPECT_EQ(wcstol(u"abc", &end, 10), 0);
  EXPECT_EQ(std::u16string(end), u"abc");
  EXPECT_EQ(_wtoi(u" 123 "), 123);
  EXPECT_EQ(_wtoi(u"x"), 0);

  EXPECT_EQ(_itow_s(-255, buf, 8, 10), 0);
  EXPECT_EQ(std::u16string(buf), u"-255");
  EXPECT_EQ(_itow_s(255, buf, 8, 16), 0);
  EXPECT_EQ(std::u16string(buf), u"ff");
  EXPECT_EQ(_itow_s(-1, buf, 8, 16), ERANGE);  // ffffffff does not fit in 8
  EXPECT_EQ(_itow_s(1, buf, 8, 1), EINVAL);
}
