#include "tools/slp-responder/slp_message.h"

#include <algorithm>
#include <cctype>

namespace korla::peers {
namespace {

constexpr std::uint8_t kVersion = 2;
constexpr std::uint8_t kAttributeRequest = 6;
constexpr std::uint8_t kAttributeReply = 7;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool Number(std::size_t bytes, std::uint32_t* out) {
    if (data_.size() - pos_ < bytes) return false;
    *out = 0;
    for (std::size_t i = 0; i < bytes; ++i) *out = (*out << 8) | data_[pos_++];
    return true;
  }
  // A string preceded by its 2-byte length.
  bool String(std::string* out) {
    std::uint32_t length = 0;
    if (!Number(2, &length) || data_.size() - pos_ < length) return false;
    out->assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return true;
  }
  bool Skip(std::size_t bytes) {
    if (data_.size() - pos_ < bytes) return false;
    pos_ += bytes;
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
  Put(out, static_cast<std::uint32_t>(s.size()), 2);
  out.insert(out.end(), s.begin(), s.end());
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::optional<AttributeRequest> ParseAttributeRequest(std::span<const std::uint8_t> datagram) {
  Reader r(datagram);
  std::uint32_t version, function, length, xid;
  if (!r.Number(1, &version) || !r.Number(1, &function) || !r.Number(3, &length)) return std::nullopt;
  if (version != kVersion || function != kAttributeRequest || length != datagram.size()) return std::nullopt;
  if (!r.Skip(5) || !r.Number(2, &xid)) return std::nullopt;  // flags, next extension offset
  AttributeRequest request;
  request.xid = static_cast<std::uint16_t>(xid);
  std::string spi;
  if (!r.String(&request.language) || !r.String(&request.previousResponders) || !r.String(&request.url) ||
      !r.String(&request.scopes) || !r.String(&request.tags) || !r.String(&spi))
    return std::nullopt;
  return request;
}

bool ListContains(const std::string& list, const std::string& entry) {
  const std::string wanted = Lower(entry);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    if (Lower(list.substr(start, comma - start)) == wanted) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

std::vector<std::uint8_t> BuildAttributeReply(const AttributeRequest& request, const std::string& attributes) {
  std::vector<std::uint8_t> out;
  Put(out, kVersion, 1);
  Put(out, kAttributeReply, 1);
  Put(out, 0, 3);  // length, filled in below
  Put(out, 0, 2);  // flags
  Put(out, 0, 3);  // next extension offset
  Put(out, request.xid, 2);
  PutString(out, request.language);
  Put(out, 0, 2);  // error code: none
  PutString(out, attributes);
  Put(out, 0, 1);  // no authentication blocks
  const auto length = static_cast<std::uint32_t>(out.size());
  out[2] = static_cast<std::uint8_t>(length >> 16);
  out[3] = static_cast<std::uint8_t>(length >> 8);
  out[4] = static_cast<std::uint8_t>(length);
  return out;
}

}  // namespace korla::peers
