/*
 * Works out the installer's languages from the package and the system. The user's user-interface
 * identifier maps to a language name through an exact table, with English as the default, and that
 * name picks the column in which the offered languages are named. A language is offered when its
 * configured module file exists under the program folder, and the list keeps kLanguageKeys order.
 * The language of a run falls through the command line, the stored language, the user-interface
 * language and the first offered one, and separate lookups give its suffix and reading direction.
 */
#include "setup/program/shared/language_list.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/product_registry.h"
#include "setup/program/shared/language_names.h"
#include "setup/program/shared/model_list.h"

namespace {

// A language key and its fixed suffix, used when the configuration gives none.
struct LanguageKey {
  std::u16string_view key;
  std::u16string_view suffix;
};

// In the order the languages are offered.
constexpr std::array<LanguageKey, 14> kLanguageKeys = {{
    {u"Simplified_Chinese", u"zhcn"}, {u"Traditional_Chinese", u"zhtw"}, {u"German", u"de"}, {u"Turkish", u"tr"},
    {u"English", u"enus"},           {u"Russian", u"ru"},                {u"Arabic", u"ar"}, {u"French", u"fr"},
    {u"Italian", u"it"},             {u"Spanish", u"esmx"},              {u"Japanese", u"ja"}, {u"Swedish", u"sv"},
    {u"Norwegian", u"no"},           {u"Hebrew", u"he"},
}};

struct UiLanguage {
  LANGID id;
  std::u16string_view name;
};

// Exact identifiers; every other one is English.
constexpr UiLanguage kUiLanguages[] = {
    {0x0401, u"Arabic"}, {0x0801, u"Arabic"}, {0x0C01, u"Arabic"}, {0x1001, u"Arabic"}, {0x1401, u"Arabic"},
    {0x1801, u"Arabic"}, {0x1C01, u"Arabic"}, {0x2001, u"Arabic"}, {0x2401, u"Arabic"}, {0x2801, u"Arabic"},
    {0x2C01, u"Arabic"}, {0x3001, u"Arabic"}, {0x3401, u"Arabic"}, {0x3801, u"Arabic"}, {0x3C01, u"Arabic"},
    {0x4001, u"Arabic"},
    {0x0804, u"Simplified_Chinese"},
    {0x0404, u"Traditional_Chinese"}, {0x0C04, u"Traditional_Chinese"}, {0x1004, u"Traditional_Chinese"},
    {0x1404, u"Traditional_Chinese"},
    {0x040C, u"French"}, {0x080C, u"French"}, {0x0C0C, u"French"}, {0x100C, u"French"}, {0x140C, u"French"},
    {0x180C, u"French"},
    {0x0410, u"Italian"}, {0x0810, u"Italian"},
    {0x0411, u"Japanese"},
    {0x0419, u"Russian"},
    {0x080A, u"Spanish"}, {0x0C0A, u"Spanish"}, {0x100A, u"Spanish"}, {0x140A, u"Spanish"}, {0x180A, u"Spanish"},
    {0x1C0A, u"Spanish"}, {0x200A, u"Spanish"}, {0x240A, u"Spanish"}, {0x280A, u"Spanish"}, {0x2C0A, u"Spanish"},
    {0x300A, u"Spanish"}, {0x340A, u"Spanish"}, {0x380A, u"Spanish"}, {0x3C0A, u"Spanish"}, {0x400A, u"Spanish"},
    {0x440A, u"Spanish"}, {0x480A, u"Spanish"}, {0x4C0A, u"Spanish"}, {0x500A, u"Spanish"},
    {0x0414, u"Norwegian"}, {0x0814, u"Norwegian"},
    {0x041D, u"Swedish"}, {0x081D, u"Swedish"},
    {0x040D, u"Hebrew"},
    {0x0407, u"German"}, {0x0807, u"German"}, {0x0C07, u"German"}, {0x1007, u"German"}, {0x1407, u"German"},
    {0x041F, u"Turkish"},
    {0x0415, u"Polish"},
};

// Caps the capacity handed to CopyTruncated, whatever the caller passes.
constexpr std::size_t kUiNameCapacity = 128;

}  // namespace

// Linear search on the whole identifier: 0x080A is Spanish, but 0x040A is absent from the table
// and gives English.
std::u16string_view UiLanguageNameOf(LANGID language) {
  for (const UiLanguage& entry : kUiLanguages)
    if (entry.id == language) return entry.name;
  return u"English";
}

void GetUiLanguageName(LPWSTR name, std::size_t capacity) {
  korla::text::CopyTruncated(UiLanguageNameOf(GetUserDefaultUILanguage()), name, std::min(capacity, kUiNameCapacity));
}

std::u16string_view LanguageDisplayName(std::u16string_view key, std::u16string_view uiLanguage) {
  const auto row = std::find_if(setup::kDisplayNames.begin(), setup::kDisplayNames.end(),
                                [&](const setup::DisplayNames& names) { return names.key == key; });
  // A key with no row is shown as the key itself.
  if (row == setup::kDisplayNames.end()) return key;
  // A user-interface language without a column, such as Polish, leaves find at the end, so the
  // index is 12 and the last column is read.
  const auto column = std::find(setup::kDisplayColumns.begin(), setup::kDisplayColumns.end(), uiLanguage);
  return row->names[static_cast<std::size_t>(column - setup::kDisplayColumns.begin())];
}

LanguageList BuildLanguageList() {
  WCHAR uiLanguage[256] = {};
  GetUiLanguageName(uiLanguage, std::size(uiLanguage));
  const std::u16string folder = setup::ProgramFolder();
  LanguageList offered;
  for (const LanguageKey& language : kLanguageKeys) {
    // The configured module path of the key, with its %Systembit% part replaced, appended to the
    // program folder.
    const std::u16string path = folder + setup::ReplaceSystembit(setup::ConfigTextById(setup::paths::kSetupDll, language.key));
    if (!setup::Fits(path)) continue;
    WIN32_FIND_DATAW found{};
    // FindFirstFileW serves only as an existence test: a missing module drops the language, and
    // the handle is closed at once.
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    FindClose(search);
    offered.push_back({std::u16string(language.key), std::u16string(LanguageDisplayName(language.key, korla::text::View(uiLanguage)))});
  }
  return offered;
}

std::u16string ChooseRunLanguage(std::u16string_view commandLineKey, const LanguageList& offered, bool& installedBefore) {
  installedBefore = false;
  // The command line wins over a stored language, even when its key is not offered;
  // installedBefore then stays false.
  if (!commandLineKey.empty()) return std::u16string(commandLineKey);
  WCHAR stored[256] = {};
  // A stored language counts only when the read returns 0 and the text is non-empty.
  if (ReadStoredLanguage(stored) == 0 && stored[0]) {
    installedBefore = true;
    return std::u16string(korla::text::View(stored));
  }
  WCHAR uiLanguage[256] = {};
  GetUiLanguageName(uiLanguage, std::size(uiLanguage));
  std::u16string language = u"English";
  const auto same = std::find_if(offered.begin(), offered.end(), [&](const LanguageEntry& entry) { return entry.key == uiLanguage; });
  if (same != offered.end()) language = same->key;
  else if (!offered.empty()) language = offered.front().key;
  // Only this last branch asks whether a printer already uses a driver of a configured model.
  installedBefore = IsProductDriverInstalled();
  return language;
}

std::u16string GetLanguageSuffix(std::u16string_view key) {
  std::u16string suffix = setup::ConfigTextById(setup::paths::kSuffixName, key);
  // An empty result, whether the suffix is not configured or configured empty, falls back to the
  // fixed table by exact key, so "german" gives "enus".
  if (suffix.empty()) {
    const auto known = std::find_if(kLanguageKeys.begin(), kLanguageKeys.end(), [&](const LanguageKey& entry) { return entry.key == key; });
    suffix = known != kLanguageKeys.end() ? known->suffix : u"enus";
  }
  if (suffix.size() > 255) suffix.resize(255);
  return suffix;
}

bool UsesPictureDll(std::u16string_view key) { return key != u"Arabic" && key != u"Hebrew"; }

UINT MessageBoxReadingFlags(std::u16string_view key) { return key == u"Arabic" ? MB_RTLREADING | MB_RIGHT : 0; }
