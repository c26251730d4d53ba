// CommandLineToArgvW: a command line split with the Windows rules.
#pragma once

#include "platform/kernel/types.h"

// The block holds the pointers and the texts; the caller frees it with LocalFree.
WINAPI_EXPORT LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* numArgs);
