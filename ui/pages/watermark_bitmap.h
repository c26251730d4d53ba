// The bitmap files of bitmap watermarks: the image dialog's checks of a
// chosen path and file, and the bitmap the preview draws, read as the
// renderer reads it (a local file of bounded size whose headers agree).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win32.h"

namespace korla::ui {

inline constexpr std::uint64_t kMaxWatermarkBitmapBytes = 31457280;  // 30 MiB
inline constexpr std::uint64_t kMaxWatermarkBitmapPixels = 1u << 24;

// After browsing: 2 for a file above 30 MiB, 1 for an empty file or one not
// starting with "BM", 0 otherwise (a file that cannot be opened or read too).
int CheckBitmapFile(LPCWSTR path);
// The file opens, is not empty and starts with "BM".
bool IsBitmapFile(LPCWSTR path);
// The image dialog's path rule: 1 for a path that a watermark may name
// (IsWatermarkFilePath: "X:\..." or "X:/...") in which ".BMP", if it
// occurs, first occurs at the end; else -5.
int CheckWatermarkPath(std::u16string_view path);
// What the sheet's Apply may copy into the shared folder: a path of the
// image dialog's rule naming a bitmap file of at most 30 MiB.
bool IsCopyableBitmap(std::u16string_view path);

enum class BitmapLoad { Loaded, Absent, NotBitmap };
// The bitmap of a watermark file as a DIB section, or null with the reason:
// Absent for a path that a watermark may not name or a file that
// is not there, NotBitmap for a file that is too large or no sound BMP file.
HBITMAP LoadWatermarkBitmap(std::u16string_view path, BitmapLoad* result = nullptr);
// The same for the bytes of a file already read.
HBITMAP DecodeWatermarkBitmap(std::span<const BYTE> file);

}  // namespace korla::ui
