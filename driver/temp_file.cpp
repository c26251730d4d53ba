#include "driver/temp_file.h"

#include <utility>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

namespace korla::render {

namespace {

bool Seek(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

}  // namespace

TempFile::TempFile(TempFile&& other) noexcept { *this = std::move(other); }

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this == &other) return *this;
  Remove();
  file_ = std::exchange(other.file_, nullptr);
  path_ = std::exchange(other.path_, {});
  return *this;
}

bool TempFile::Create(const char16_t* prefix) {
  Remove();
  WCHAR folder[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return false;
  WCHAR name[MAX_PATH];
  if (GetTempFileNameW(folder, prefix, 0, name) == 0) return false;
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return false;
  }
  file_ = file;
  path_ = name;
  return true;
}

void TempFile::Remove() {
  if (file_) CloseHandle(file_);
  if (!path_.empty()) DeleteFileW(path_.c_str());
  file_ = nullptr;
  path_.clear();
}

bool TempFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  DWORD written = 0;
  return file_ && Seek(file_, offset) &&
         WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool TempFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
  DWORD read = 0;
  return file_ && Seek(file_, offset) && ReadFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size();
}

}  // namespace korla::render
