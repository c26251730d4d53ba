// Wardlet.dat: the per-printer state that the status monitor and its pop-ups
// share, an INI file under the common application-data folder.
#pragma once

#include "platform/win32.h"

namespace korla::sm {

// The file's full path: <common application data>\KORLA\KVT30\Wardlet.dat.
// With createFolders the two folders are made when missing (the monitor);
// the pop-up only builds the path. False when the shell gave no folder.
bool BuildDataFilePath(WCHAR (&path)[MAX_PATH], bool createFolders);

// Writes one key, trying five times; when every try failed the file's
// attributes are made normal (a read-only file becomes writable) and the key
// is written once more. The file and every other section stay.
// A new file starts as UTF-16 with its byte-order mark, so printer names
// outside the ANSI code page keep sections of their own.
void WriteDataValue(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPCWSTR value);

}  // namespace korla::sm
