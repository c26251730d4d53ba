// What the small agent of korla-snmp-agent answers to one request datagram,
// in its modes: the product's long-form lengths or a chosen malformation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/snmp-agent/read_community.h"

namespace korla::peers {

struct AgentSettings {
  std::string community = kDefaultReadCommunity;
  std::string deviceId = "MFG:KORLA;MDL:QX-T7730N Series;";
  std::string sysObjectId;  // dotted decimal, or empty for none
  std::string sysName;
  bool longLengths = false;
  std::string malformed;  // a mode of --malformed, or empty
};

// The product's object that holds the printer's device id.
inline constexpr const char* kDeviceIdOid = ".1.3.6.1.4.1.11.2.3.9.4.2.1.1.3.11.0";

// The most bytes of one UDP datagram over IPv4.
inline constexpr std::size_t kMaxDatagram = 65507;

// The dotted decimal sub-identifiers (an optional leading dot, at least two
// parts of at most 9 digits each) of an object identifier.
bool IsOidText(const std::string& text);

// The datagram that answers `request`, at most kMaxDatagram bytes; nullopt
// when the agent keeps silent: no well-formed request of its community, or
// the mode "silent". A reply that would not fit one datagram becomes
// tooBig with no values. In the mode "unasked-sys-name" it is the sysName
// message the agent sends the asker unasked.
std::optional<std::vector<std::uint8_t>> AnswerRequest(std::span<const std::uint8_t> request, const AgentSettings& settings);

}  // namespace korla::peers
