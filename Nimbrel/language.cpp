/*
 * Picks the language module for the port wizard's dialogs and texts. The name comes from the
 * product's "Language" setting, or else from the system's default language id. SelectLanguageDll
 * maps that name to a file suffix and a right-to-left flag. It then loads the file from the system
 * folder to test that it exists, and falls back to the English module if it does not.
 */
#include "Nimbrel/language.h"

#include <algorithm>
#include <array>

#include "Nimbrel/product_settings.h"

namespace nimbrel {

namespace {

struct Language {
  std::u16string_view name;
  std::u16string_view suffix;
  bool rightToLeft;
};

constexpr Language kLanguages[] = {
    {u"Simplified_Chinese", u"zhcn", false}, {u"Traditional_Chinese", u"zhtw", false}, {u"English", u"enus", false},
    {u"Russian", u"ru", false},              {u"Japanese", u"ja", false},              {u"Arabic", u"ar", true},
    {u"French", u"fr", false},               {u"Italian", u"it", false},               {u"Spanish", u"esmx", false},
    {u"Swedish", u"sv", false},              {u"Norwegian", u"no", false},             {u"German", u"de", false},
    {u"Turkish", u"tr", false},              {u"Hebrew", u"he", true},
};

struct LanguageIds {
  std::u16string_view name;
  std::initializer_list<LANGID> ids;
};

// Each list holds the system language ids that map to one name. GetDefaultLanguageName takes the
// first list, in table order, that contains the id.
const LanguageIds kSystemLanguages[] = {
    {u"Simplified_Chinese", {1028, 2052, 3076, 4100, 5124}},
    {u"English", {1033, 2057, 3081, 4105, 5129, 6153, 7177, 8201, 9225, 10249, 11273, 12297, 13321, 16393, 17417, 18441}},
    {u"Russian", {1049}},
    {u"Japanese", {1041}},
    {u"Arabic", {1025, 2049, 3073, 4097, 5121, 6145, 7169, 8193, 9217, 10241, 11265, 12289, 13313, 14337, 15361, 16385}},
    {u"French", {1036, 2060, 3084, 4108, 5132, 6156}},
    {u"Italian", {1040, 2064}},
    {u"Spanish", {2058, 3082, 4106, 5130, 6154, 7178, 8202, 9226, 10250, 11274, 12298, 13322, 14346, 15370, 16394, 17418,
                  18442, 19466, 20490}},
    {u"Norwegian", {1044, 2068}},
    {u"Swedish", {1053, 2077}},
    {u"German", {1031, 2055, 3079, 4103, 5127}},
    {u"Turkish", {1055}},
    {u"Hebrew", {1037}},
};

constexpr std::u16string_view kEnglishDll = u"KVT30pmenus.dll";

}  // namespace

// 256 bytes hold 128 WCHARs, so at most 127 characters are read.
std::u16string ReadLanguageSetting() { return ReadProductText(u"Language", 256 / sizeof(WCHAR) - 1); }

std::u16string GetDefaultLanguageName() {
  const LANGID id = GetSystemDefaultLangID();
  for (const auto& language : kSystemLanguages)
    if (std::find(language.ids.begin(), language.ids.end(), id) != language.ids.end()) return std::u16string(language.name);
  // Any id not in the table falls back to English.
  return u"English";
}

std::u16string SystemModulePath(std::u16string_view dll) {
  std::array<WCHAR, MAX_PATH> folder{};
  // If the system folder cannot be read, the array stays zeroed and the path becomes just a
  // backslash and the file name.
  GetSystemDirectoryW(folder.data(), MAX_PATH);
  return std::u16string(folder.data()) + u"\\" + std::u16string(dll);
}

LanguageChoice SelectLanguageDll() {
  std::u16string name = ReadLanguageSetting();
  if (name.empty()) name = GetDefaultLanguageName();
  LanguageChoice choice{std::u16string(kEnglishDll), false};
  // A name that matches no entry keeps the English module and left-to-right text.
  for (const auto& language : kLanguages) {
    if (language.name != name) continue;
    choice.dll = u"KVT30pm" + std::u16string(language.suffix) + u".dll";
    choice.rightToLeft = language.rightToLeft;
  }
  // Loading and freeing the module only tests that it can be loaded. A missing module switches the
  // file to English but keeps the right-to-left flag.
  HMODULE test = LoadLibraryW(SystemModulePath(choice.dll).c_str());
  if (test)
    FreeLibrary(test);
  else
    choice.dll = kEnglishDll;
  return choice;
}

}  // namespace nimbrel
