// The byte format of the window system's messages between processes:
// little-endian integers, counted UTF-16 texts and counted bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korla::user {

class WireWriter {
 public:
  WireWriter& U32(std::uint32_t value) { return Raw(&value, sizeof value); }
  WireWriter& U64(std::uint64_t value) { return Raw(&value, sizeof value); }
  WireWriter& Text(std::u16string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    return Raw(text.data(), text.size() * sizeof(char16_t));
  }
  WireWriter& Bytes(std::span<const std::uint8_t> bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    return Raw(bytes.data(), bytes.size());
  }
  const std::vector<char>& bytes() const { return bytes_; }

 private:
  WireWriter& Raw(const void* data, std::size_t size) {
    auto* p = static_cast<const char*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }
  std::vector<char> bytes_;
};

// Reads what a WireWriter wrote; a short message reads as zeros and clears ok().
class WireReader {
 public:
  WireReader(const char* data, std::size_t size) : data_(data), size_(size) {}
  std::uint32_t U32() { return Read<std::uint32_t>(); }
  std::uint64_t U64() { return Read<std::uint64_t>(); }
  std::u16string Text() {
    std::uint32_t count = U32();
    if (count > (size_ - offset_) / sizeof(char16_t)) {
      ok_ = false;
      return {};
    }
    std::u16string text(count, u'\0');
    if (count) std::memcpy(text.data(), data_ + offset_, count * sizeof(char16_t));  // an empty message has no data
    offset_ += count * sizeof(char16_t);
    return text;
  }
  // The count of a list whose items take at least 4 bytes each: a count the
  // bytes left cannot hold reads as 0 and clears ok(), so that no reader
  // loops or reserves beyond what it was sent.
  std::uint32_t Count() {
    std::uint32_t count = U32();
    if (count > (size_ - offset_) / sizeof(std::uint32_t)) {
      ok_ = false;
      return 0;
    }
    return count;
  }
  std::vector<std::uint8_t> Bytes() {
    std::uint32_t count = U32();
    if (count > size_ - offset_) {
      ok_ = false;
      return {};
    }
    std::vector<std::uint8_t> bytes(data_ + offset_, data_ + offset_ + count);
    offset_ += count;
    return bytes;
  }
  bool ok() const { return ok_; }

 private:
  template <typename T>
  T Read() {
    T value{};
    if (size_ - offset_ < sizeof value) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, data_ + offset_, sizeof value);
    offset_ += sizeof value;
    return value;
  }
  const char* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
  bool ok_ = true;
};

}  // namespace korla::user
