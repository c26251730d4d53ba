// One ICMP or ICMPv6 echo exchange on the host: over a ping socket where the
// host allows them, else over a raw socket (which needs CAP_NET_RAW).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/net/endpoint.h"

namespace korla::net {

enum class EchoStatus { kSuccess, kTimedOut, kNetUnreachable, kHostUnreachable, kPortUnreachable, kTtlExpired, kFailure };

struct EchoResult {
  EchoStatus status = EchoStatus::kFailure;
  Endpoint from;
  std::vector<std::uint8_t> data;
  DWORD roundTripMs = 0;
  std::uint8_t ttl = 0;
};

// Sends one echo request to `destination` and waits at most timeoutMs of
// machine time for its reply: an echo reply carrying the request's
// identifier and sequence number from the destination, or an error message
// about the request. `ttl` 0 keeps the host's default.
EchoResult SendEcho(const Endpoint& destination, const Endpoint* source, std::span<const std::uint8_t> payload, int ttl,
                    DWORD timeoutMs);

}  // namespace korla::net
