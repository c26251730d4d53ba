// The language of the Wi-Fi tool's texts: the language module
// "Aeroglot<suffix>.dll" beside the program, chosen by the language name the
// installer passes or else by the user's user-interface language.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace aerobind {

// The suffix of an installer language name ("English" gives "enus"),
// compared exactly; empty for any other name.
std::u16string GetLanguageSuffix(std::u16string_view name);
// The index in the language list of the user's user-interface language.
int GetUiLanguageIndex();
// The suffix at an index of the language list.
std::u16string_view LanguageSuffixAt(int index);
// The language module's full path for a language name (or none); sets the
// right-to-left flags and keeps the path for the life of the process.
std::u16string SelectLanguageDll(LPCWSTR name);

// Set for Arabic or Hebrew by SelectLanguageDll and kept for the process.
bool IsArabicLanguage();
bool IsHebrewLanguage();
// The path SelectLanguageDll chose; empty before.
const std::u16string& LanguageDllPath();

}  // namespace aerobind
