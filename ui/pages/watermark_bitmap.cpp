/*
 * Checks watermark bitmap paths and files and decodes them into bitmaps. OpenFile holds a
 * read-only handle that is closed with the object. The check functions open the file, compare its
 * size with kMaxWatermarkBitmapBytes and probe its first 32 bytes for "BM". LoadWatermarkBitmap
 * reads the whole file and passes it to DecodeWatermarkBitmap. That function rejects it before
 * decoding unless the header's size field equals the byte count and the announced pixel count is
 * from 1 to kMaxWatermarkBitmapPixels.
 */
#include "ui/pages/watermark_bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bmp.h"
#include "platform/kernel/text.h"
#include "ui/devmode/watermark_file_path.h"

namespace korla::ui {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kProbeBytes = 32;

class OpenFile {
 public:
  // OPEN_EXISTING makes a missing file yield INVALID_HANDLE_VALUE, which ok() reports;
  // FILE_SHARE_READ lets other readers open it meanwhile.
  explicit OpenFile(LPCWSTR path)
      : handle_(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenFile() {
    // Only a valid handle is closed, so a failed open needs no separate cleanup.
    if (ok()) CloseHandle(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The file's size, or -1.
  long long Size() const {
    LARGE_INTEGER size{};
    // Gives -1 for an unopened file or a failed size query; callers treat any size of 0 or less as
    // unusable.
    return ok() && GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
  }
  // Reads up to `bytes.size()` bytes; the count read.
  std::size_t Read(std::span<BYTE> bytes) const {
    DWORD read = 0;
    // A single ReadFile call, so fewer bytes than asked may come back; a failed read counts as 0.
    if (!ok() || !ReadFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return 0;
    return read;
  }

 private:
  HANDLE handle_;
};

bool StartsWithBM(std::span<const BYTE> bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

// Assembles width bytes starting at `at`, lowest first; callers must check that at + width lies
// within bytes.
std::uint32_t LittleEndian(std::span<const BYTE> bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// The pixel count the headers announce, before anything is decoded; 0 when
// the headers are too short to tell.
std::uint64_t AnnouncedPixels(std::span<const BYTE> file) {
  if (file.size() < kFileHeaderBytes + 12) return 0;
  const std::uint32_t headerSize = LittleEndian(file, kFileHeaderBytes, 4);
  // A 12-byte core header stores 16-bit width and height at file offsets 18 and 20.
  if (headerSize == 12) return std::uint64_t{LittleEndian(file, 18, 2)} * LittleEndian(file, 20, 2);
  // Larger headers store signed 32-bit width and height at offsets 18 and 22.
  if (file.size() < kFileHeaderBytes + 16) return 0;
  const auto width = static_cast<std::int32_t>(LittleEndian(file, 18, 4));
  const auto height = static_cast<std::int32_t>(LittleEndian(file, 22, 4));
  // A negative height marks a top-down image; widening to 64 bits before negating keeps INT32_MIN
  // from overflowing.
  const auto magnitude = [](std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) : std::int64_t{v}; };
  return static_cast<std::uint64_t>(magnitude(width)) * static_cast<std::uint64_t>(magnitude(height));
}

}  // namespace

int CheckBitmapFile(LPCWSTR path) {
  OpenFile file(path);
  if (!file.ok()) return 0;
  // Size is checked before any reading; a size of -1 passes here.
  if (file.Size() > static_cast<long long>(kMaxWatermarkBitmapBytes)) return 2;
  BYTE probe[kProbeBytes] = {};
  const std::size_t read = file.Read(probe);
  // An empty file or a probe not starting with "BM" gives 1; a non-empty file whose read returns
  // nothing gives 0.
  if (file.Size() == 0 || (read > 0 && !StartsWithBM({probe, read}))) return 1;
  return 0;
}

bool IsBitmapFile(LPCWSTR path) {
  OpenFile file(path);
  if (!file.ok() || file.Size() <= 0) return false;
  BYTE probe[kProbeBytes] = {};
  // The span covers only the bytes actually read, so a file shorter than 2 bytes fails
  // StartsWithBM.
  return StartsWithBM({probe, file.Read(probe)});
}

int CheckWatermarkPath(std::u16string_view path) {
  const std::u16string upper = korla::text::ToUpper(path);
  // E.g. "C:\a.bmp.txt" finds ".BMP" before the end and gets -5; "C:\a.bmp" finds it exactly at
  // the end and goes on to the path rule.
  if (const auto at = upper.find(u".BMP"); at != std::u16string::npos && at + 4 != upper.size()) return -5;
  return IsWatermarkFilePath(path) ? 1 : -5;
}

bool IsCopyableBitmap(std::u16string_view path) {
  if (CheckWatermarkPath(path) != 1) return false;
  const std::u16string name(path);
  OpenFile file(name.c_str());
  const long long size = file.Size();
  // The same bounds as LoadWatermarkBitmap: a size of 1 byte up to 30 MiB.
  if (size <= 0 || size > static_cast<long long>(kMaxWatermarkBitmapBytes)) return false;
  BYTE probe[kProbeBytes] = {};
  return StartsWithBM({probe, file.Read(probe)});
}

HBITMAP DecodeWatermarkBitmap(std::span<const BYTE> file) {
  if (file.size() < kFileHeaderBytes || file.size() > kMaxWatermarkBitmapBytes || !StartsWithBM(file)) return nullptr;
  // The file size in bytes 2 to 5 must equal the bytes given, so a truncated or padded file is
  // rejected.
  if (LittleEndian(file, 2, 4) != file.size()) return nullptr;  // the header's file size
  const std::uint64_t pixels = AnnouncedPixels(file);
  // 0 covers headers too short to read as well as a zero width or height.
  if (pixels == 0 || pixels > kMaxWatermarkBitmapPixels) return nullptr;
  return gdi::BitmapFromImage(gdi::ReadBmp(file), true);
}

HBITMAP LoadWatermarkBitmap(std::u16string_view path, BitmapLoad* result) {
  BitmapLoad ignored;
  // The result pointer is optional; without it the outcome is written to a local and dropped.
  BitmapLoad& outcome = result ? *result : ignored;
  outcome = BitmapLoad::Absent;
  if (!IsWatermarkFilePath(path)) return nullptr;
  const std::u16string name(path);
  OpenFile file(name.c_str());
  if (!file.ok()) return nullptr;
  // Once the file has opened, every further failure reports NotBitmap.
  outcome = BitmapLoad::NotBitmap;
  const long long size = file.Size();
  if (size <= 0 || size > static_cast<long long>(kMaxWatermarkBitmapBytes)) return nullptr;
  std::vector<BYTE> bytes(static_cast<std::size_t>(size));
  // A short read rejects the file instead of decoding partial data.
  if (file.Read(bytes) != bytes.size()) return nullptr;
  HBITMAP bitmap = DecodeWatermarkBitmap(bytes);
  if (bitmap) outcome = BitmapLoad::Loaded;
  return bitmap;
}

}  // namespace korla::ui
