// The installer's checks that need no window: free space on a folder's
// drive and the licence text file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

// Setup needs this much free space on the Windows drive.
inline constexpr ULONGLONG kNeededDiskBytes = 200ull * 1024 * 1024;
// The licence buffer: 19999 characters and the terminator.
inline constexpr std::size_t kLicenceCapacity = 20000;

// 3 when the folder's drive has less than 200 MiB free (whole MiB counted),
// or the folder is empty; 0 otherwise, also when the query fails. The drive
// part ("C:") goes to `drive`.
DWORD IsDiskSpaceShort(LPCWSTR folder, LPWSTR drive, std::size_t driveCapacity = 512);
// 0 with the file's text (UTF-16LE after a byte-order mark, else the ANSI
// code page's), cut to fit; 2 when the file cannot be opened.
DWORD ReadTextFile(LPCWSTR path, LPWSTR text, std::size_t capacity = kLicenceCapacity);
// The text of a file's bytes, at most `characters` long.
std::u16string DecodeTextFile(std::string_view bytes, std::size_t characters);
