// Arbitrary packets on an ICMP socket while an echo request waits: an answer
// the reader finds lies inside the packet, and within the datagram its IPv4
// header says it is.
//
// The input's first byte chooses the socket (bit 0: IPv6, bit 1: raw); the
// request's identifier and sequence number are 0x1234 and 7.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/icmp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const korla::net::EchoRequest request{(data[0] & 1) != 0, (data[0] & 2) != 0, 0x1234, 7};
  const std::span<const std::uint8_t> packet(data + 1, size - 1);
  const auto answer = korla::net::ReadEchoAnswer(packet, request);
  if (!answer) return 0;
  if (answer->data.empty()) return 0;
  if (answer->status != korla::net::EchoStatus::kSuccess || answer->data.data() < packet.data() ||
      answer->data.data() + answer->data.size() > packet.data() + packet.size())
    std::abort();
  if (request.raw && !request.v6) {
    const std::size_t total = static_cast<std::size_t>(packet[2] << 8 | packet[3]);
    if (answer->data.data() + answer->data.size() > packet.data() + total || answer->ttl != packet[8]) std::abort();
  }
  return 0;
}
