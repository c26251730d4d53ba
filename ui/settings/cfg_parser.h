// Reads the stored form of the settings file into an object tree, block by
// block.
//
// The file is user-writable, so damage stops the reading: an unparsable or
// over-long header, a payload length that is negative or larger than the
// rest of the file, or objects nested deeper than kCfgDepthMax (the stores
// use four levels; the tree is walked recursively). What was read before
// the damage is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "ui/settings/cfg_object.h"

namespace korla::ui {

inline constexpr std::size_t kCfgBlockSize = 1024;
inline constexpr std::size_t kCfgHeaderRoom = 254;
inline constexpr std::size_t kCfgDepthMax = 16;

class CfgParser {
 public:
  // `fileSize` bounds every payload length.
  explicit CfgParser(std::uint64_t fileSize) : fileSize_(fileSize) {}

  void Feed(std::span<const BYTE> block);
  // The tree read so far; null when the file held no object.
  std::unique_ptr<CfgObject> Finish() { return std::move(root_); }
  bool damaged() const { return state_ == State::Damaged; }

 private:
  enum class State { Outside, InHeader, InPayload, Damaged };

  // `rest`: the bytes of the file after the header's ">".
  void CloseHeader(std::uint64_t rest);
  bool StartObject(const std::string& header, std::uint64_t rest);

  State state_ = State::Outside;
  std::uint64_t fileSize_;
  std::uint64_t fed_ = 0;  // bytes of the file before the current block
  std::string header_;
  std::unique_ptr<CfgObject> root_;
  CfgObject* current_ = nullptr;
  std::size_t depth_ = 0;  // of current_: 1 for the root
  std::size_t payloadRead_ = 0;
};

// Parses one header text (between "<" and ">"); false when it is not an
// object header or a value is too long.
struct CfgHeader {
  std::string name;
  std::string type;
  std::int64_t length = 0;
  std::int64_t childCount = 0;
};
bool ParseCfgHeader(std::string text, CfgHeader& header);

// The whole of a stored file.
std::unique_ptr<CfgObject> ParseCfgBytes(std::span<const BYTE> bytes);

}  // namespace korla::ui
