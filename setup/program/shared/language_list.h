// The installer's languages: which are offered (their language modules
// present in the package), their display names, the user-interface
// language, the language of a run and its suffix code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

// One offered language: its key (such as "Simplified_Chinese") and the
// name shown in the language lists.
struct LanguageEntry {
  std::u16string key;
  std::u16string name;
};
using LanguageList = std::vector<LanguageEntry>;

// The name of the user's user-interface language ("English" for any
// identifier not named otherwise); at most 127 characters are written.
void GetUiLanguageName(LPWSTR name, std::size_t capacity = 128);
std::u16string_view UiLanguageNameOf(LANGID language);
// How a user-interface language names an offered language.
std::u16string_view LanguageDisplayName(std::u16string_view key, std::u16string_view uiLanguage);
// The offered languages, in the fixed key order, named for the user-interface language.
LanguageList BuildLanguageList();

// The language of a run: the command line's key, else the stored language of
// an earlier installation, else the user-interface language when offered,
// else the first offered one ("English" when none is). installedBefore is set
// for a stored language or an installed driver of the product.
std::u16string ChooseRunLanguage(std::u16string_view commandLineKey, const LanguageList& offered, bool& installedBefore);

// The configured suffix of a language, else the fixed one ("enus" for unknown keys).
std::u16string GetLanguageSuffix(std::u16string_view key);
// Arabic and Hebrew take their pictures from the language module.
bool UsesPictureDll(std::u16string_view key);
// Message box flags of a run's language: right-to-left reading for Arabic.
UINT MessageBoxReadingFlags(std::u16string_view key);
