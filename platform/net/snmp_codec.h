// SNMPv1/v2c messages to and from their BER bytes, by Net-SNMP's codec.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::net::snmp {

struct Value {
  std::uint32_t syntax = 0x05;  // NULL
  std::int64_t number = 0;      // integers, counters, gauges, time ticks
  std::vector<std::uint8_t> bytes;  // octet strings, IP addresses, opaque
  std::vector<std::uint32_t> oid;   // object identifiers
};

struct Varbind {
  std::vector<std::uint32_t> name;
  Value value;
};

struct Message {
  long version = 0;  // 0 SNMPv1, 1 SNMPv2c
  std::string community;
  std::uint8_t pduType = 0xA0;
  std::int32_t requestId = 0;
  std::int32_t errorStatus = 0;
  std::int32_t errorIndex = 0;
  std::vector<Varbind> varbinds;
};

// The datagram of a request message; empty when it cannot be encoded.
KORLA_EXPORT std::vector<std::uint8_t> Encode(const Message& message);
// A message read from a datagram; nothing when the bytes are not one whole,
// well-formed SNMPv1 or SNMPv2c message.
KORLA_EXPORT std::optional<Message> Decode(std::span<const std::uint8_t> datagram);

}  // namespace korla::net::snmp
