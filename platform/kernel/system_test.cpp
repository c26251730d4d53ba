#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/kernel/debug.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/locale.h"
#include "platform/kernel/text.h"
#include "platform/kernel/version.h"
#include "platform/testing/temp_machine.h"

using korla::testing::TempMachine;

namespace {

korla::machine::Facts OldServer() {
  korla::machine::Facts f;
  f.majorVersion = 6;
  f.minorVersion = 1;
  f.buildNumber = 7601;
  f.servicePackMajor = 1;
  f.productType = 3;  // VER_NT_SERVER
  f.is64Bit = false;
  f.userName = u"Günther";
  f.userLanguage = 0x0407;
  f.systemLanguage = 0x0409;
  f.uiLanguage = 0x0407;
  f.countryCode = 49;
  f.ansiCodePage = 1252;
  f.oemCodePage = 850;
  return f;
}

std::u16string LocaleText(LCID locale, LCTYPE type) {
  WCHAR buf[32] = {};
  return GetLocaleInfoW(locale, type, buf, 32) ? std::u16string(buf) : u"<error>";
}

}  // namespace

TEST(Version, RecordsComeFromTheFactsAndCheckTheirSize) {
  TempMachine machine(OldServer());
  OSVERSIONINFOW basic{};
  basic.dwOSVersionInfoSize = sizeof basic;
  ASSERT_TRUE(GetVersionExW(&basic));
  EXPECT_EQ(basic.dwMajorVersion, 6u);
  EXPECT_EQ(basic.dwMinorVersion, 1u);
  EXPECT_EQ(basic.dwBuildNumber, 7601u);
  EXPECT_EQ(basic.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(std::u16string(basic.szCSDVersion), u"Service Pack 1");

  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
  EXPECT_EQ(ex.wServicePackMajor, 1);

  OSVERSIONINFOA narrow{};
  narrow.dwOSVersionInfoSize = sizeof narrow;
  ASSERT_TRUE(GetVersionExA(&narrow));
  EXPECT_STREQ(narrow.szCSDVersion, "Service Pack 1");

  OSVERSIONINFOW wrong{};
  wrong.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExW(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetVersion(), 6u | (1u << 8) | (7601u << 16));
}

TEST(Version, AMachineWithoutTheExtendedRecordAnswersTheBasicOneOnly) {
  korla::machine::Facts facts = OldServer();
  facts.extendedVersionInfo = false;
  TempMachine machine(facts);
  struct Case {
    DWORD size;
    BOOL ok;
  } cases[] = {
      {sizeof(OSVERSIONINFOW), TRUE},
      {sizeof(OSVERSIONINFOEXW), FALSE},
  };
  for (const auto& c : cases) {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = c.size;
    SetLastError(0);
    EXPECT_EQ(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)), c.ok) << c.size;
    EXPECT_EQ(GetLastError(), c.ok ? 0u : static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << c.size;
    EXPECT_EQ(info.dwMajorVersion, c.ok ? 6u : 0u) << c.size;
  }
  OSVERSIONINFOEXA narrow{};
  narrow.dwOSVersionInfoSize = sizeof narrow;
  EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&narrow)));
}

TEST(Version, VerifyVersionInfoComparesMajorMinorAndServicePackTogether) {
  TempMachine machine(OldServer());  // 6.1 SP1
  auto atLeast = [](DWORD major, DWORD minor, WORD sp) {
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.wServicePackMajor = sp;
    ULONGLONG mask = 0;
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != 0;
  };
  EXPECT_TRUE(atLeast(5, 1, 2));  // an older major version with a higher service pack
  EXPECT_TRUE(atLeast(6, 1, 1));
  EXPECT_FALSE(atLeast(6, 1, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
  EXPECT_FALSE(atLeast(6, 2, 0));

  OSVERSIONINFOEXW v{};
  v.wProductType = VER_NT_WORKSTATION;
  EXPECT_FALSE(VerifyVersionInfoW(&v, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)));
}

TEST(Version, ProcessorFromTheFacts) {
  {
    TempMachine machine(OldServer());
    SYSTEM_INFO info;
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.u.s.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  }
  TempMachine machine;
  SYSTEM_INFO info;
  GetNativeSystemInfo(&info);
  EXPECT_EQ(info.u.s.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  EXPECT_EQ(info.dwPageSize, 4096u);
  BOOL wow = TRUE;
  EXPECT_TRUE(IsWow64Process(reinterpret_cast<HANDLE>(-1), &wow));
  EXPECT_FALSE(wow);
}

TEST(Locale, LanguagesAndLocaleInfoFromTheFacts) {
  TempMachine machine(OldServer());
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0407);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
  EXPECT_EQ(GetThreadLocale(), 0x0407u);

  struct Case {
    LCID locale;
    LCTYPE type;
    std::u16string expected;
  };
  const Case cases[] = {
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, u"49"},
      {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, u","},
      {LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, u"de"},
      {LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
      {LOCALE_USER_DEFAULT, LOCALE_IDEFAULTCODEPAGE, u"850"},
      {LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, u"."},
      {LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, u"1"},
      {LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME, u"US"},
      {0x0411, LOCALE_IDEFAULTANSICODEPAGE, u"932"},
      {0x0809, LOCALE_ICOUNTRY, u"44"},
      {0x0C0A, LOCALE_ILANGUAGE, u"0c0a"},
      {0x7777, LOCALE_ICOUNTRY, u"<error>"},
      {LOCALE_USER_DEFAULT, 0x7777, u"<error>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(korla::text::Utf16ToUtf8(LocaleText(c.locale, c.type)), korla::text::Utf16ToUtf8(c.expected)) << c.locale << " " << c.type;

  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 3);
  auto other = OldServer();
  other.userLanguage = 0x2C01;  // Arabic (Jordan): answered as Arabic
  other.countryCode = 962;
  machine.SetFacts(other);
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"962");
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), u"ar");
  other.userLanguage = 0x0436;  // a language the table lacks: only the facts answer
  machine.SetFacts(other);
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"962");
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u"<error>");
  machine.SetFacts(OldServer());
  WCHAR small[2];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, small, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  DWORD number = 0;
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 2);
  EXPECT_EQ(number, 49u);
}

TEST(Environment, NamesAndVariablesOfTheMachine) {
  TempMachine machine(OldServer());
  WCHAR buf[MAX_PATH];
  DWORD size = 3;
  EXPECT_FALSE(GetUserNameW(buf, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 8u);
  size = MAX_PATH;
  ASSERT_TRUE(GetUserNameW(buf, &size));
  EXPECT_EQ(std::u16string(buf), u"Günther");
  EXPECT_EQ(size, 8u);
  size = MAX_PATH;
  ASSERT_TRUE(GetComputerNameW(buf, &size));
  EXPECT_EQ(size, std::u16string(buf).size());

  struct Case {
    const char16_t* name;
    std::u16string value;
  };
  const Case cases[] = {
      {u"windir", u"C:\\Windows"},
      {u"SYSTEMROOT", u"C:\\Windows"},
      {u"TEMP", u"C:\\Users\\Günther\\AppData\\Local\\Temp"},
      {u"tmp", u"C:\\Users\\Günther\\AppData\\Local\\Temp"},
      {u"USERPROFILE", u"C:\\Users\\Günther"},
      {u"APPDATA", u"C:\\Users\\Günther\\AppData\\Roaming"},
      {u"PUBLIC", u"C:\\Users\\Public"},
      {u"ProgramFiles", u"C:\\Program Files"},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(GetEnvironmentVariableW(c.name, buf, MAX_PATH), c.value.size()) << korla::text::Utf16ToUtf8(c.name);
    EXPECT_EQ(std::u16string(buf), c.value);
  }
  EXPECT_EQ(GetEnvironmentVariableW(u"windir", buf, 3), 11u);  // the size needed, with the zero
  EXPECT_EQ(GetEnvironmentVariableW(u"HOME", buf, MAX_PATH), 0u);  // the host's variables stay outside
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_EQ(GetEnvironmentVariableW(u"ProgramFiles(x86)", buf, MAX_PATH), 0u);  // a 32-bit machine

  const DWORD n = ExpandEnvironmentStringsW(u"%SystemRoot%\\x;%NOPE%;100%;%windir%", buf, MAX_PATH);
  EXPECT_EQ(std::u16string(buf), u"C:\\Windows\\x;%NOPE%;100%;C:\\Windows");
  EXPECT_EQ(n, std::u16string(buf).size() + 1);
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", buf, 2), 11u);
}

TEST(DebugOutput, LinesGoToTheDebugLog) {
  TempMachine machine;
  OutputDebugStringW(u"wide ü\n");
  OutputDebugStringA("narrow");
  std::ifstream in(korla::machine::DebugLogPath());
  std::string a, b;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_EQ(a, "wide ü");
  EXPECT_EQ(b, "narrow");
}
