// A socket address in a form that both halves of the net area share: the
// Windows-facing half (Windows structures) and the host-facing half (Linux
// sockets) never see each other's declarations.
#pragma once

#include <array>
#include <cstdint>

namespace korla::net {

enum class Family { kUnspecified, kIpv4, kIpv6 };

struct Endpoint {
  Family family = Family::kUnspecified;
  std::array<std::uint8_t, 16> address{};  // IPv4 in the first 4 bytes, network order
  std::uint16_t port = 0;                  // host order
  std::uint32_t flowInfo = 0;
  std::uint32_t scopeId = 0;
};

}  // namespace korla::net
