// The guide's choice of language: the value `Language` under the driver's
// product key names it, else the system's default language does; the
// language resource DLL lies in the program's own folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace flipwise {

// Languages are numbered as the setup program numbers them; 8 is not used.
inline constexpr int kEnglish = 0;
inline constexpr int kArabic = 4;
inline constexpr int kHebrew = 11;

// The DLL name buffer of SelectLanguageDll: at most 129 characters.
inline constexpr DWORD kDllNameSize = 130;

inline constexpr char16_t kEnglishDll[] = u"KVT30enus.dll";

// "SOFTWARE\" followed by the driver name, the whole cut to 63 characters.
std::u16string ProductKeyPath(std::u16string_view driverName);

// The language that a `Language` value names (its text compared exactly, in
// the setup program's order), or -1. Only text terminated within the `size`
// bytes read names a language; the data is never read past them.
int IndexOfLanguageData(DWORD type, const BYTE* data, DWORD size);

// Arabic and Hebrew read right to left, in the mirrored dialog.
constexpr bool ReadsRightToLeft(int index) { return index == kArabic || index == kHebrew; }

// The language of a system default LANGID.
int IndexOfLangId(LANGID id);

// The language of the first value named `Language` under the key, else of
// the system default language. Closes the key when one is given.
int GetLanguageIndex(HKEY key);

// The language of the key path under HKEY_LOCAL_MACHINE and its DLL's file
// name (English when that DLL cannot be loaded from the program's folder).
int SelectLanguageDll(LPWSTR dllName, LPCWSTR keyPath);

// The full path of a file in the program's own folder, within `size` characters.
std::u16string ProgramFolderFile(std::u16string_view fileName, std::size_t size);

}  // namespace flipwise
