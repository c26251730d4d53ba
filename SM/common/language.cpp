/*
 * Chooses and loads the status programs' language module. The language name comes from the
 * product's registry setting. When that setting is empty or unreadable, the name comes from the
 * system's default LANGID through a primary-language table. A second table turns the name into a
 * module file, which is looked for in the running program's folder, and LoadLanguageModule falls
 * back to English when the chosen module won't load.
 */
#include "SM/common/language.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korla::sm {
namespace {

constexpr char16_t kProductName[] = u"KORLA QX-T7730N Series";
// Every product of the family would have its own key; this one has one name.
constexpr std::array<LPCWSTR, 8> kProductKeys = {kProductName, kProductName, kProductName, kProductName,
                                                 kProductName, kProductName, kProductName, kProductName};
constexpr int kKeyPathChars = 130;
constexpr char16_t kEnglishDll[] = u"Wardletenus.dll";

constexpr std::pair<const char16_t*, const char16_t*> kLanguageDlls[] = {
    {u"Simplified_Chinese", u"Wardletzhcn.dll"}, {u"Traditional_Chinese", u"Wardletzhtw.dll"},
    {u"English", u"Wardletenus.dll"},            {u"Russian", u"Wardletru.dll"},
    {u"Arabic", u"Wardletar.dll"},               {u"French", u"Wardletfr.dll"},
    {u"Italian", u"Wardletit.dll"},              {u"Spanish", u"Wardletesmx.dll"},
    {u"Japanese", u"Wardletja.dll"},             {u"Swedish", u"Wardletsv.dll"},
    {u"Norwegian", u"Wardletno.dll"},            {u"Hebrew", u"Wardlethe.dll"},
    {u"German", u"Wardletde.dll"},               {u"Turkish", u"Wardlettr.dll"},
};

constexpr std::pair<WORD, const char16_t*> kPrimaryLanguages[] = {
    {0x01, u"Arabic"},  {0x04, u"Simplified_Chinese"}, {0x07, u"German"},    {0x09, u"English"},
    {0x0A, u"Spanish"}, {0x0C, u"French"},             {0x10, u"Italian"},   {0x11, u"Japanese"},
    {0x14, u"Norwegian"}, {0x19, u"Russian"},          {0x1D, u"Swedish"},   {0x1F, u"Turkish"},
};

}  // namespace

void ReadLanguageSetting(WCHAR (&name)[kLanguageNameChars]) {
  HKEY key = nullptr;
  // All eight entries are the same key, so the first try decides. The key is reset after each
  // failure so that the check below sees null when none opened.
  for (LPCWSTR product : kProductKeys) {
    WCHAR keyPath[kKeyPathChars] = u"Software\\";
    wcsncat_s(keyPath, kKeyPathChars, product, _TRUNCATE);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) == ERROR_SUCCESS) break;
    key = nullptr;
  }
  if (!key) return;
  WCHAR value[128] = {};
  // Only 254 of the 256 bytes are offered, so the zeroed last character ends even a value stored
  // without a terminator.
  DWORD size = sizeof value - sizeof(WCHAR);  // room for a terminator the value may lack
  if (RegQueryValueExW(key, u"Language", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS)
    lstrcpynW(name, value, kLanguageNameChars);
  RegCloseKey(key);
}

LPCWSTR LanguageNameForLangId(LANGID language) {
  // This LANGID is checked before masking, because its primary part alone (0x04) would give
  // Simplified_Chinese.
  if (language == 0x7C04) return u"Traditional_Chinese";
  // The low ten bits are the primary language: 0x0404 gives 0x04, Simplified_Chinese, while 0x040D
  // gives 0x0D, which has no row, so English.
  const WORD primary = language & 0x3FF;
  const auto* found = std::ranges::find(kPrimaryLanguages, primary, &std::pair<WORD, const char16_t*>::first);
  return found != std::end(kPrimaryLanguages) ? found->second : u"English";
}

LPCWSTR LanguageDllName(LPCWSTR languageName) {
  for (const auto& [language, dll] : kLanguageDlls)
    if (wcscmp(languageName, language) == 0) return dll;
  return kEnglishDll;
}

void SelectLanguageDll(WCHAR (&path)[MAX_PATH]) {
  WCHAR name[kLanguageNameChars] = {};
  ReadLanguageSetting(name);
  if (!name[0]) lstrcpynW(name, LanguageNameForLangId(GetSystemDefaultLangID()), kLanguageNameChars);
  PathBesideProgram(LanguageDllName(name), path);
}

HMODULE LoadLanguageModule(WCHAR (&path)[MAX_PATH]) {
  SelectLanguageDll(path);
  if (HMODULE module = LoadLibraryW(path)) return module;
  WCHAR english[MAX_PATH] = {};
  PathBesideProgram(kEnglishDll, english);
  HMODULE module = LoadLibraryW(english);
  // The path is overwritten only when English loads, so after a total failure it still names the
  // chosen module.
  if (module) lstrcpynW(path, english, MAX_PATH);
  return module;
}

void PathBesideProgram(LPCWSTR fileName, WCHAR (&path)[MAX_PATH]) {
  WCHAR folder[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, folder, MAX_PATH);
  // The trailing backslash is kept; a module path without any backslash leaves just fileName.
  if (WCHAR* slash = wcsrchr(folder, u'\\')) slash[1] = 0;
  else folder[0] = 0;
  wcsncat_s(folder, MAX_PATH, fileName, _TRUNCATE);
  lstrcpynW(path, folder, MAX_PATH);
}

void ReportFailedStart(LPCWSTR caption) {
  // The test helper that answers this box matches this text word for word.
  MessageBoxW(nullptr, u"Initialization failed, please re-install the printer driver.", caption, MB_OK);
}

}  // namespace korla::sm
