#include "ui/settings/cfg_parser.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace korla::ui {
namespace {

constexpr std::size_t kValueMax = 128;
constexpr std::size_t kCommaRunMax = 130;

// Leading blanks, an optional sign, then digits; no digits reads 0. Values
// beyond 32 bits saturate, so the caller can refuse them.
std::int64_t ReadDecimal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\v' ||
                             text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 40);
  return negative ? -value : value;
}

// Cuts a value of exactly 128 bytes to 127; longer ones fail.
bool Bounded(std::string& value) {
  if (value.size() > kValueMax) return false;
  if (value.size() == kValueMax) value.pop_back();
  return true;
}

}  // namespace

bool ParseCfgHeader(std::string text, CfgHeader& header) {
  text += ',';
  if (text.rfind("object", 0) != 0) return false;
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::size_t typeKey = text.find(",type", colon + 1);
  if (typeKey == std::string::npos) return false;
  header.name = text.substr(colon + 1, typeKey - colon - 1);
  if (!Bounded(header.name)) return false;

  std::string values[3];
  std::size_t at = typeKey;
  for (std::string& value : values) {
    colon = text.find(':', at);
    if (colon == std::string::npos) return false;
    std::size_t start = colon + 1;
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) return false;
    if (end == start) {
      std::size_t run = start;
      while (run < text.size() && text[run] == ',' && run - start < kCommaRunMax) ++run;
      end = run;
    }
    value = text.substr(start, end - start);
    if (!Bounded(value)) return false;
    at = end;
  }
  header.type = values[0];
  header.length = ReadDecimal(values[1]);
  header.childCount = ReadDecimal(values[2]);
  return true;
}

bool CfgParser::StartObject(const std::string& text, std::uint64_t rest) {
  CfgHeader header;
  if (!ParseCfgHeader(text, header)) return false;
  // A payload must fit in what the file still holds.
  if (header.length < 0 || static_cast<std::uint64_t>(header.length) > rest ||
      header.length > INT_MAX - static_cast<std::int64_t>(kCfgPayloadSpare))
    return false;
  if (root_ && depth_ >= kCfgDepthMax) return false;
  auto object = std::make_unique<CfgObject>();
  object->Name = std::move(header.name);
  object->Type = std::move(header.type);
  object->ChildCount = static_cast<INT>(std::clamp<std::int64_t>(header.childCount, INT_MIN, INT_MAX));
  object->SetPayload(nullptr, static_cast<INT>(header.length));
  CfgObject* made = object.get();
  if (!root_) {
    root_ = std::move(object);
  } else {
    made->Parent = current_;
    current_->Children.push_back(std::move(object));
  }
  current_ = made;
  ++depth_;
  payloadRead_ = 0;
  state_ = made->PayloadLength > 0 ? State::InPayload : State::Outside;
  return true;
}

void CfgParser::CloseHeader(std::uint64_t rest) {
  std::string text = std::move(header_);
  header_.clear();
  state_ = State::Outside;
  if (text.rfind("endobj", 0) == 0) {
    if (current_ && current_->Parent) {
      current_ = current_->Parent;
      --depth_;
    }
    return;
  }
  if (!StartObject(text, rest)) state_ = State::Damaged;
}

void CfgParser::Feed(std::span<const BYTE> block) {
  std::size_t i = 0;
  while (i < block.size() && state_ != State::Damaged) {
    switch (state_) {
      case State::Outside:
        if (block[i++] == '<') state_ = State::InHeader;
        break;
      case State::InHeader: {
        char c = static_cast<char>(block[i++]);
        if (c == '>' && (header_.find("childobjs") != std::string::npos || header_.find("endobj") != std::string::npos)) {
          std::uint64_t at = fed_ + i;
          CloseHeader(fileSize_ > at ? fileSize_ - at : 0);
        } else if (header_.size() < kCfgHeaderRoom) {
          header_ += c;
        } else {
          state_ = State::Damaged;
        }
        break;
      }
      case State::InPayload: {
        auto length = static_cast<std::size_t>(current_->PayloadLength);
        std::size_t n = std::min(length - payloadRead_, block.size() - i);
        std::memcpy(current_->Payload.data() + payloadRead_, block.data() + i, n);
        payloadRead_ += n;
        i += n;
        if (payloadRead_ == length) state_ = State::Outside;
        break;
      }
      case State::Damaged:
        break;
    }
  }
  fed_ += block.size();
}

std::unique_ptr<CfgObject> ParseCfgBytes(std::span<const BYTE> bytes) {
  CfgParser parser(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += kCfgBlockSize)
    parser.Feed(bytes.subspan(at, std::min(kCfgBlockSize, bytes.size() - at)));
  return parser.Finish();
}

}  // namespace korla::ui
