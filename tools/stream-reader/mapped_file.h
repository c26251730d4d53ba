// A file's bytes mapped read-only into memory: the reader walks a stream of
// any length without copying it, and the kernel drops the pages it has read
// whenever it needs the memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace korla::stream_reader {

class MappedFile {
 public:
  // Check opened() after; a file larger than `maxBytes` is opened but not
  // mapped (tooLarge()), and an empty one has no bytes.
  MappedFile(const std::filesystem::path& path, std::uintmax_t maxBytes);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool opened() const { return opened_; }
  bool tooLarge() const { return tooLarge_; }
  std::uintmax_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return {data_, data_ ? size_ : 0}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool opened_ = false;
  bool tooLarge_ = false;
};

}  // namespace korla::stream_reader
