#include "platform/kernel/locale.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/text.h"

namespace {

struct LocaleData {
  LANGID id;
  const char16_t* language;  // ISO 639
  const char16_t* country;   // ISO 3166
  DWORD countryCode;
  const char16_t* decimal;
  UINT ansiCodePage;
  UINT oemCodePage;
};

constexpr LocaleData kLocales[] = {
    {0x0401, u"ar", u"SA", 966, u".", 1256, 720},  {0x0404, u"zh", u"TW", 886, u".", 950, 950},
    {0x0405, u"cs", u"CZ", 420, u",", 1250, 852},  {0x0406, u"da", u"DK", 45, u",", 1252, 850},
    {0x0407, u"de", u"DE", 49, u",", 1252, 850},   {0x0408, u"el", u"GR", 30, u",", 1253, 737},
    {0x0409, u"en", u"US", 1, u".", 1252, 437},    {0x040B, u"fi", u"FI", 358, u",", 1252, 850},
    {0x040C, u"fr", u"FR", 33, u",", 1252, 850},   {0x040D, u"he", u"IL", 972, u".", 1255, 862},
    {0x040E, u"hu", u"HU", 36, u",", 1250, 852},   {0x0410, u"it", u"IT", 39, u",", 1252, 850},
    {0x0411, u"ja", u"JP", 81, u".", 932, 932},    {0x0412, u"ko", u"KR", 82, u".", 949, 949},
    {0x0413, u"nl", u"NL", 31, u",", 1252, 850},   {0x0414, u"nb", u"NO", 47, u",", 1252, 850},
    {0x0415, u"pl", u"PL", 48, u",", 1250, 852},   {0x0416, u"pt", u"BR", 55, u",", 1252, 850},
    {0x0419, u"ru", u"RU", 7, u",", 1251, 866},    {0x041D, u"sv", u"SE", 46, u",", 1252, 850},
    {0x041E, u"th", u"TH", 66, u".", 874, 874},    {0x041F, u"tr", u"TR", 90, u",", 1254, 857},
    {0x0804, u"zh", u"CN", 86, u".", 936, 936},    {0x0809, u"en", u"GB", 44, u".", 1252, 850},
    {0x080A, u"es", u"MX", 52, u".", 1252, 850},   {0x0816, u"pt", u"PT", 351, u",", 1252, 850},
    {0x0C09, u"en", u"AU", 61, u".", 1252, 850},   {0x0C0A, u"es", u"ES", 34, u",", 1252, 850},
    {0x0C0C, u"fr", u"CA", 2, u",", 1252, 850},    {0x1009, u"en", u"CA", 2, u".", 1252, 850},
};

// The locale of a LANGID, else the first of the table with its language
// (Arabic of Jordan answers as Arabic of Saudi Arabia).
const LocaleData* Find(LANGID id) {
  for (const auto& l : kLocales)
    if (l.id == id) return &l;
  for (const auto& l : kLocales)
    if (PRIMARYLANGID(l.id) == PRIMARYLANGID(id)) return &l;
  return nullptr;
}

}  // namespace

WINAPI_EXPORT LANGID WINAPI GetSystemDefaultLangID() { return korla::machine::GetFacts().systemLanguage; }
WINAPI_EXPORT LANGID WINAPI GetUserDefaultLangID() { return korla::machine::GetFacts().userLanguage; }
WINAPI_EXPORT LANGID WINAPI GetUserDefaultUILanguage() { return korla::machine::GetFacts().uiLanguage; }
WINAPI_EXPORT LANGID WINAPI GetSystemDefaultUILanguage() { return korla::machine::GetFacts().uiLanguage; }
WINAPI_EXPORT LCID WINAPI GetUserDefaultLCID() { return GetUserDefaultLangID(); }
WINAPI_EXPORT LCID WINAPI GetSystemDefaultLCID() { return GetSystemDefaultLangID(); }
WINAPI_EXPORT LCID WINAPI GetThreadLocale() { return GetUserDefaultLCID(); }

WINAPI_EXPORT int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  const auto facts = korla::machine::GetFacts();
  const bool user = locale == LOCALE_USER_DEFAULT || locale == 0;
  const bool system = locale == LOCALE_SYSTEM_DEFAULT;
  const LANGID id = user ? facts.userLanguage : (system ? facts.systemLanguage : LANGIDFROMLCID(locale));
  const LocaleData* l = Find(id);
  const bool defaults = user || system;
  const bool number = type & LOCALE_RETURN_NUMBER;
  const LCTYPE what = type & ~(LOCALE_RETURN_NUMBER | LOCALE_NOUSEROVERRIDE);
  // Without a table entry only what the facts themselves say of the default locales remains.
  const bool fromFacts = (what == LOCALE_ICOUNTRY && user) ||
                         (defaults && (what == LOCALE_IDEFAULTANSICODEPAGE || what == LOCALE_IDEFAULTCODEPAGE));
  if ((!l && !fromFacts) || size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text;
  DWORD value = 0;
  bool numeric = true;
  switch (what) {
    case LOCALE_ILANGUAGE:
      value = id;
      text = korla::text::Format(u"%04x", value);
      break;
    case LOCALE_ICOUNTRY: value = user ? static_cast<DWORD>(facts.countryCode) : l->countryCode; break;
    case LOCALE_IDEFAULTANSICODEPAGE: value = defaults ? facts.ansiCodePage : l->ansiCodePage; break;
    case LOCALE_IDEFAULTCODEPAGE: value = defaults ? facts.oemCodePage : l->oemCodePage; break;
    case LOCALE_SDECIMAL: text = l->decimal, numeric = false; break;
    case LOCALE_SISO639LANGNAME: text = l->language, numeric = false; break;
    case LOCALE_SISO3166CTRYNAME: text = l->country, numeric = false; break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  if (number) {  // the value as a DWORD in the buffer
    if (!numeric) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    constexpr int kChars = sizeof(DWORD) / sizeof(WCHAR);
    if (size == 0) return kChars;
    if (size < kChars) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(data, &value, sizeof value);
    return kChars;
  }
  if (numeric && text.empty()) text = korla::text::Format(u"%u", value);
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), data);
  data[text.size()] = 0;
  return needed;
}
