// The language module of the status programs: "Wardlet" + language suffix +
// ".dll" in the program's folder, chosen from the product's language setting
// or else the system's default language.
#pragma once

#include "platform/win32.h"

namespace korla::sm {

inline constexpr int kLanguageNameChars = 64;

// The "Language" value under HKLM\Software\<product>, at most 63 characters;
// the buffer is left as it was when no key opens or the value can't be read.
void ReadLanguageSetting(WCHAR (&name)[kLanguageNameChars]);

// The language name for a system language (used when the setting is absent).
LPCWSTR LanguageNameForLangId(LANGID language);
// The module file name for a language name; "Wardletenus.dll" for any name
// not known exactly.
LPCWSTR LanguageDllName(LPCWSTR languageName);

// The full path of the language module in the running program's folder.
void SelectLanguageDll(WCHAR (&path)[MAX_PATH]);

// Loads the module SelectLanguageDll chooses, or the English one beside the
// program when the chosen one is missing or does not load. `path` is the
// module loaded (the chosen one when neither loads); null when neither loads.
HMODULE LoadLanguageModule(WCHAR (&path)[MAX_PATH]);

// The full path of `fileName` in the running program's folder.
void PathBesideProgram(LPCWSTR fileName, WCHAR (&path)[MAX_PATH]);

// Tells the user, in a box captioned `caption`, that a module the program
// needs could not be loaded.
void ReportFailedStart(LPCWSTR caption);

}  // namespace korla::sm
