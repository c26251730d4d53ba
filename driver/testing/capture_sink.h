// A stream sink for tests: keeps every piece with its kind, and can refuse
// from a given piece on.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/stream_writer.h"

namespace korla::render::testing {

struct Piece {
  PieceKind kind;
  std::vector<std::uint8_t> bytes;
};

class CaptureSink : public StreamSink {
 public:
  // Pieces from index `refuseFrom` on are refused (and not kept).
  explicit CaptureSink(std::size_t refuseFrom = SIZE_MAX) : refuseFrom_(refuseFrom) {}

  bool WritePiece(PieceKind kind, std::span<const std::uint8_t> piece) override {
    ++attempts_;
    if (pieces_.size() >= refuseFrom_) return false;
    pieces_.push_back({kind, {piece.begin(), piece.end()}});
    return true;
  }

  const std::vector<Piece>& pieces() const { return pieces_; }
  std::size_t attempts() const { return attempts_; }

  std::vector<std::uint8_t> Stream() const {
    std::vector<std::uint8_t> stream;
    for (const Piece& piece : pieces_) stream.insert(stream.end(), piece.bytes.begin(), piece.bytes.end());
    return stream;
  }

 private:
  std::size_t refuseFrom_;
  std::size_t attempts_ = 0;
  std::vector<Piece> pieces_;
};

// Bytes from hexadecimal text; spaces and line breaks are ignored.
inline std::vector<std::uint8_t> Hex(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  int high = -1;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  return bytes;
}

}  // namespace korla::render::testing
