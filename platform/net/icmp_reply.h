// Reading what an ICMP or ICMPv6 socket receives while an echo request waits
// for its answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/kernel/types.h"
#include "platform/net/host_icmp.h"

namespace korla::net {

// The request a packet may answer.
struct EchoRequest {
  bool v6 = false;
  bool raw = false;  // a raw socket: IPv4 packets come with their IP header, and the identifier must match
  std::uint16_t id = 0;
  std::uint16_t sequence = 0;
};

struct EchoAnswer {
  EchoStatus status = EchoStatus::kFailure;
  std::span<const std::uint8_t> data;  // an echo reply's data, inside the packet
  std::uint8_t ttl = 0;                // an IPv4 packet's time to live, when its header came with it
};

// What the packet says about the request: nullopt when it is not about it or
// any length it gives runs past the packet. An error message counts when it
// carries the request's own IP and ICMP headers.
KORLA_EXPORT std::optional<EchoAnswer> ReadEchoAnswer(std::span<const std::uint8_t> packet, const EchoRequest& request);

}  // namespace korla::net
