// A temporary file of the renderer in the user's own temporary folder (never
// a folder that all users share), open for reading and writing while it
// lives and deleted when it is removed, moved over or destroyed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/kernel/types.h"

namespace korla::render {

class TempFile {
 public:
  TempFile() = default;
  ~TempFile() { Remove(); }
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // A new empty file whose name starts with `prefix`; false (and nothing left behind) on failure.
  bool Create(const char16_t* prefix);
  bool IsOpen() const { return file_ != nullptr; }
  void Remove();

  // Each is true only when every byte was written or read.
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;

  const std::u16string& path() const { return path_; }

 private:
  HANDLE file_ = nullptr;
  std::u16string path_;
};

}  // namespace korla::render
