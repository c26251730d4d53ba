// The answer to an ICMP echo request as a raw IPv4 socket receives it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korla::peers {

// The ICMP echo reply (ICMP header on) to a datagram that a raw ICMP socket
// received (IP header first); nullopt when it is no well-formed echo request.
std::optional<std::vector<std::uint8_t>> EchoReplyTo(std::span<const std::uint8_t> datagram);

}  // namespace korla::peers
