/*
 * Chooses the language module. An installer name is matched exactly against the 16-entry table;
 * otherwise the user's UI LANGID is mapped to a suffix and back to a table index, with English as
 * the fallback. SelectLanguageDll keeps the chosen path in a function-static string and sets the
 * Arabic and Hebrew flags, which are only ever switched on.
 */
#include "Aerobind/language.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "Aerobind/wifi_ini.h"

namespace aerobind {
namespace {

struct Language {
  std::u16string_view name;    // as the installer stores it
  std::u16string_view suffix;
};

constexpr std::array<Language, 16> kLanguages = {{
    {u"Simplified_Chinese", u"zhcn"}, {u"English", u"enus"}, {u"Russian", u"ru"},  {u"Italian", u"it"},
    {u"French", u"fr"},              {u"Arabic", u"ar"},    {u"Spanish", u"esmx"}, {u"Norwegian", u"no"},
    {u"Swedish", u"sv"},             {u"Japanese", u"ja"},  {u"Hebrew", u"he"},    {u"Traditional_Chinese", u"zhtw"},
    {u"German", u"de"},              {u"Turkish", u"tr"},   {u"Polish", u"pl"},    {u"Portuguese", u"pt"},
}};
constexpr int kEnglish = 1;

int IndexOfSuffix(std::u16string_view suffix) {
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (kLanguages[i].suffix == suffix) return static_cast<int>(i);
  // An unknown suffix gives English.
  return kEnglish;
}

bool Has(std::initializer_list<int> ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// A language of the table by its primary language: the sub-languages the table names.
std::u16string_view SuffixOfUiLanguage(LANGID id) {
  const int lang = id;
  // The low 10 bits hold the primary language and the rest the sub-language: 3082 = 0x0C0A gives
  // primary 0x0A and sub-language 3.
  const int primary = lang & 0x3FF;
  // Arabic sub-languages 1 to 16 are accepted: 16385 = 0x4001 has sub-language 16 and maps here.
  if (primary == 0x01 && (lang >> 10) >= 1 && (lang >> 10) <= 16) return u"ar";
  if (Has({1028, 3076, 4100, 5124}, lang)) return u"zhtw";
  if (lang == 2052) return u"zhcn";
  if (lang == 1041) return u"ja";
  if (lang == 1049) return u"ru";
  if (Has({1046, 2070}, lang)) return u"pt";
  // 21514 = 0x540A has sub-language 21, the last one accepted for Spanish.
  if (primary == 0x0A && (lang >> 10) >= 1 && (lang >> 10) <= 21) return u"esmx";
  if (primary == 0x0C && (lang >> 10) >= 1 && (lang >> 10) <= 6) return u"fr";
  if (lang == 1045) return u"pl";
  if (Has({1040, 2064}, lang)) return u"it";
  if (lang == 1055) return u"tr";
  if (Has({1044, 2068}, lang)) return u"no";
  if (Has({1053, 2077}, lang)) return u"sv";
  if (lang == 1037) return u"he";
  if (primary == 0x07 && (lang >> 10) >= 1 && (lang >> 10) <= 5) return u"de";
  // Any other id gives English, e.g. 1030, or 7180 = 0x1C0C, which is French with sub-language 7
  // and so falls outside the range of 1 to 6.
  return u"enus";
}

bool arabic = false;
bool hebrew = false;

std::u16string& ChosenPath() {
  static std::u16string path;
  return path;
}

}  // namespace

std::u16string GetLanguageSuffix(std::u16string_view name) {
  for (const Language& language : kLanguages)
    if (language.name == name) return std::u16string(language.suffix);
  return {};
}

int GetUiLanguageIndex() { return IndexOfSuffix(SuffixOfUiLanguage(GetUserDefaultUILanguage())); }

std::u16string_view LanguageSuffixAt(int index) {
  // An index outside the table gives the English suffix.
  return index >= 0 && index < static_cast<int>(kLanguages.size()) ? kLanguages[index].suffix : kLanguages[kEnglish].suffix;
}

std::u16string SelectLanguageDll(LPCWSTR name) {
  std::u16string suffix = GetLanguageSuffix(name ? std::u16string_view(name) : std::u16string_view());
  // The suffix is empty when the name is null or empty or has no exact match, and the UI language
  // then decides.
  if (suffix.empty()) suffix = LanguageSuffixAt(GetUiLanguageIndex());
  // The flags are ORed in, so once Arabic or Hebrew has been chosen the flag stays set through
  // later selections.
  arabic = arabic || suffix == u"ar";
  hebrew = hebrew || suffix == u"he";
  ChosenPath() = ProgramFolder() + u"Aeroglot" + suffix + u".dll";
  return ChosenPath();
}

bool IsArabicLanguage() { return arabic; }
bool IsHebrewLanguage() { return hebrew; }
const std::u16string& LanguageDllPath() { return ChosenPath(); }

}  // namespace aerobind
