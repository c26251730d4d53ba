// The language DLL of a language and the presence of the package's printer
// and scanner INF files, all in the program folder.
#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

// The program folder and the language's DLL_SETUP text ("%Systembit%"
// replaced); the output is unchanged when the program's path is unknown.
void GetLanguageDllPath(LPWSTR path, LPCWSTR languageKey, std::size_t capacity = 260);
bool PrinterInfExists();
// True too when the model has no scanner INF.
bool ScannerInfExists(LPCWSTR modelName);
