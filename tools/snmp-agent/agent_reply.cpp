#include "tools/snmp-agent/agent_reply.h"

#include <algorithm>

#include "platform/net/snmp_codec.h"

namespace korla::peers {
namespace {

using net::snmp::Message;

constexpr const char* kSysObjectIdOid = ".1.3.6.1.2.1.1.2.0";
constexpr const char* kSysNameOid = ".1.3.6.1.2.1.1.5.0";
constexpr std::size_t kOversizedValue = 60000;
constexpr std::int32_t kTooBig = 1;

std::vector<std::uint32_t> ParseOid(const std::string& text) {
  std::vector<std::uint32_t> out;
  std::size_t pos = text.starts_with(".") ? 1 : 0;
  while (pos < text.size()) {
    const std::size_t dot = text.find('.', pos);
    out.push_back(static_cast<std::uint32_t>(std::stoul(text.substr(pos, dot - pos))));
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  return out;
}

// The value of an object the agent serves; false for any other object.
bool ValueOf(const std::vector<std::uint32_t>& name, const AgentSettings& s, net::snmp::Value* value) {
  auto octets = [&](std::string_view text) {
    value->syntax = 0x04;
    value->bytes.assign(text.begin(), text.end());
    return true;
  };
  if (s.malformed == "oversized") return octets(std::string(kOversizedValue, 'X'));
  if (s.malformed == "integer-value") {
    value->syntax = 0x02;
    value->number = 7;
    return true;
  }
  if (name == ParseOid(kDeviceIdOid)) return octets(s.deviceId);
  if (name == ParseOid(kSysNameOid)) return octets(s.sysName);
  if (name == ParseOid(kSysObjectIdOid) && !s.sysObjectId.empty()) {
    value->syntax = 0x06;
    value->oid = ParseOid(s.sysObjectId);
    return true;
  }
  return false;
}

// BER with every constructed part's length in the two-byte long form (a
// part of up to 65535 bytes).
std::vector<std::uint8_t> WithLongLengths(std::span<const std::uint8_t> ber) {
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  while (pos + 2 <= ber.size()) {
    const std::uint8_t tag = ber[pos++];
    std::size_t length = ber[pos++];
    if (length & 0x80) {
      const std::size_t bytes = length & 0x7F;
      length = 0;
      for (std::size_t i = 0; i < bytes && pos < ber.size(); ++i) length = (length << 8) | ber[pos++];
    }
    length = std::min(length, ber.size() - pos);
    const auto content = ber.subspan(pos, length);
    pos += length;
    if (tag & 0x20) {
      const auto inner = WithLongLengths(content);
      out.insert(out.end(), {tag, 0x82, static_cast<std::uint8_t>(inner.size() >> 8), static_cast<std::uint8_t>(inner.size())});
      out.insert(out.end(), inner.begin(), inner.end());
    } else {
      out.push_back(tag);
      if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
      } else {
        out.insert(out.end(), {0x82, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
      }
      out.insert(out.end(), content.begin(), content.end());
    }
  }
  return out;
}

// A message as the mode sends it: encoded, in the long form when asked;
// empty when it cannot be encoded in one datagram.
std::vector<std::uint8_t> Encoded(const Message& message, bool longLengths) {
  auto bytes = net::snmp::Encode(message);
  if (longLengths) bytes = WithLongLengths(bytes);
  if (bytes.size() > kMaxDatagram) bytes.clear();
  return bytes;
}

// tooBig, with the request's identifiers and no values.
Message TooBig(const Message& request) {
  Message reply = request;
  reply.pduType = 0xA2;
  reply.errorStatus = kTooBig;
  reply.errorIndex = 0;
  reply.varbinds.clear();
  return reply;
}

// The response as the mode shapes it; nullopt when the values would not fit
// one datagram.
std::optional<Message> Response(const Message& request, const AgentSettings& s) {
  Message reply = request;
  reply.pduType = 0xA2;
  std::size_t valueBytes = 0;
  for (std::size_t i = 0; i < reply.varbinds.size(); ++i) {
    auto& vb = reply.varbinds[i];
    vb.value = {};
    const bool served = ValueOf(vb.name, s, &vb.value);
    valueBytes += vb.value.bytes.size() + vb.value.oid.size();
    if (valueBytes > kMaxDatagram) return std::nullopt;
    if (served || reply.errorStatus) continue;
    if (reply.version == 0) {  // SNMPv1: noSuchName for the first unknown object
      reply.errorStatus = 2;
      reply.errorIndex = static_cast<std::int32_t>(i + 1);
    } else {
      vb.value.syntax = 0x80;  // noSuchObject
    }
  }
  if (reply.errorStatus) reply.varbinds = request.varbinds;
  if (s.malformed == "wrong-request-id") reply.requestId += 1;
  if (s.malformed == "error-status") {  // genErr on the first object, values as asked
    reply.errorStatus = 5;
    reply.errorIndex = 1;
  }
  if (s.malformed == "wrong-community") reply.community += "x";
  return reply;
}

std::vector<std::uint8_t> Malformed(std::vector<std::uint8_t> bytes, const std::string& mode) {
  if (mode == "truncated") bytes.resize(bytes.size() / 2);
  if (mode == "bad-length" && bytes.size() > 4) {
    // The outer sequence claims more bytes than the datagram holds.
    if (bytes[1] & 0x80) bytes[2] = 0x7F;
    else bytes[1] = 0x7F;
  }
  return bytes;
}

}  // namespace

bool IsOidText(const std::string& text) {
  std::size_t pos = text.starts_with(".") ? 1 : 0, parts = 0;
  while (pos <= text.size()) {
    const std::size_t dot = std::min(text.find('.', pos), text.size());
    if (dot == pos || dot - pos > 9 || text.find_first_not_of("0123456789", pos) < dot) return false;
    ++parts;
    pos = dot + 1;
  }
  return parts >= 2;
}

std::optional<std::vector<std::uint8_t>> AnswerRequest(std::span<const std::uint8_t> datagram, const AgentSettings& s) {
  if (s.malformed == "silent") return std::nullopt;
  const auto request = net::snmp::Decode(datagram);
  if (!request || request->community != s.community) return std::nullopt;
  if (s.malformed == "unasked-sys-name") {
    Message unasked = *request;
    unasked.pduType = 0xA2;
    unasked.varbinds.resize(1);
    unasked.varbinds[0].name = ParseOid(kSysNameOid);
    unasked.varbinds[0].value = {};
    ValueOf(unasked.varbinds[0].name, s, &unasked.varbinds[0].value);
    auto bytes = Encoded(unasked, true);
    if (bytes.empty()) return std::nullopt;
    return bytes;
  }
  const auto response = Response(*request, s);
  auto bytes = response ? Encoded(*response, s.longLengths) : std::vector<std::uint8_t>();
  if (bytes.empty()) bytes = Encoded(TooBig(*request), s.longLengths);
  if (bytes.empty()) return std::nullopt;
  return Malformed(std::move(bytes), s.malformed);
}

}  // namespace korla::peers
