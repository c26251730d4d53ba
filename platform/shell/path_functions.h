// The shell's lightweight path functions on MAX_PATH buffers.
#pragma once

#include "platform/kernel/types.h"

// Whether a file or folder exists.
WINAPI_EXPORT BOOL WINAPI PathFileExistsW(LPCWSTR path);
// Whether a folder exists and holds nothing; FALSE for a file or a missing path.
WINAPI_EXPORT BOOL WINAPI PathIsDirectoryEmptyW(LPCWSTR path);
// Appends `more` with one backslash between, dropping "." and resolving ".."
// segments; FALSE, the buffer unchanged, when the result would not fit MAX_PATH.
WINAPI_EXPORT BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more);
// Adds a backslash unless the path is empty or already ends in one; the
// address of the terminating zero, nullptr when MAX_PATH leaves no room.
WINAPI_EXPORT LPWSTR WINAPI PathAddBackslashW(LPWSTR path);
