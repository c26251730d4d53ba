/*
 * Reads a file's version number from its version resource. DriverFileVersion maps the file as
 * data, finds resource type 16 with id 1, and passes the bytes to FileVersionOfRecord. That
 * function checks the header, key and signature before joining the two version words. Any failure
 * gives 0.
 */
#include "platform/spooler/driver_version.h"

#include <cstring>
#include <string>

#include "platform/kernel/module.h"
#include "platform/kernel/resource_image.h"

namespace korla::spooler {
namespace {

constexpr WORD kVersionType = 16;  // RT_VERSION
constexpr std::u16string_view kVersionKey = u"VS_VERSION_INFO";
constexpr DWORD kFixedSignature = 0xFEEF04BD;
// wLength, wValueLength, wType, the key with its zero, padded to 32 bits.
constexpr std::size_t kFixedOffset = (3 * sizeof(WORD) + (kVersionKey.size() + 1) * sizeof(WCHAR) + 3) & ~std::size_t{3};
constexpr std::size_t kFixedSize = 52;  // VS_FIXEDFILEINFO

template <class T>
T At(std::span<const std::byte> data, std::size_t offset) {
  // memcpy reads values at any offset without alignment requirements.
  T value;
  std::memcpy(&value, data.data() + offset, sizeof value);
  return value;
}

}  // namespace

ULONGLONG FileVersionOfRecord(std::span<const std::byte> data) {
  // Too short to hold both header and fixed part gives 0 before any read.
  if (data.size() < kFixedOffset + kFixedSize) return 0;
  // wLength covers the whole record, wValueLength the VS_FIXEDFILEINFO.
  const WORD length = At<WORD>(data, 0), valueLength = At<WORD>(data, 2);
  if (length > data.size() || valueLength < kFixedSize || valueLength > length || std::size_t{length} - valueLength < kFixedOffset)
    return 0;
  // Checks the key character by character, including its closing zero, starting right after the
  // three header words.
  for (std::size_t i = 0; i <= kVersionKey.size(); ++i)
    if (At<char16_t>(data, 6 + 2 * i) != (i < kVersionKey.size() ? kVersionKey[i] : u'\0')) return 0;
  if (At<DWORD>(data, kFixedOffset) != kFixedSignature) return 0;
  // The two version words sit 8 and 12 bytes into the fixed part, with the high word first.
  return (ULONGLONG{At<DWORD>(data, kFixedOffset + 8)} << 32) | At<DWORD>(data, kFixedOffset + 12);
}

ULONGLONG DriverFileVersion(std::u16string_view windowsPath) {
  const std::u16string path(windowsPath);
  // Loaded as a data file, so none of the driver's code runs.
  const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 0;
  ULONGLONG version = 0;
  if (const auto image = resources::Image::Open(modules::ResourceImage(module))) {
    DWORD error = 0;
    const resources::ResourceKey type{kVersionType, {}}, name{1, {}};
    if (const auto found = image->Find(type, name, 0, false, &error)) version = FileVersionOfRecord(found->data);
  }
  FreeLibrary(module);
  return version;
}

}  // namespace korla::spooler
