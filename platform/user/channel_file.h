// Answers of the channel too long for one datagram travel in a sealed memory
// file: the answering process writes them into a file of no path, seals it
// against every change and passes its descriptor with the datagram
// (SCM_RIGHTS); the caller reads it as bytes, up to a bound.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::user {

// A descriptor this process holds, closed with it.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A memory file holding the bytes, sealed; an invalid descriptor when it
// cannot be made.
KORLA_EXPORT Descriptor SealedFileOf(std::span<const char> bytes);

// The bytes of a file another process passed: only a memory file sealed
// against writing, growing and shrinking (so that its size holds while it is
// read) of at most `maxSize` bytes; nullopt for any other.
KORLA_EXPORT std::optional<std::vector<char>> ReadSealedFile(int fd, std::size_t maxSize);

}  // namespace korla::user
