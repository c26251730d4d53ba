/*
 * Builds an ICMP echo reply from a received IPv4 datagram. It checks the IP header and the echo
 * request, copies the ICMP message, and rewrites the type and checksum of the copy.
 */
#include "tools/echo-responder/echo_reply.h"

namespace korla::peers {
namespace {

constexpr std::size_t kIpHeaderMin = 20;
constexpr std::size_t kIcmpHeaderSize = 8;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kEchoRequest = 8;

std::uint16_t Checksum(std::span<const std::uint8_t> data) {
  std::uint32_t sum = 0;
  // This is a ones'-complement sum of big-endian 16-bit words, with an odd last byte padded by a
  // zero low byte.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (data.size() & 1) sum += static_cast<std::uint32_t>(data.back() << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EchoReplyTo(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < kIpHeaderMin || datagram[0] >> 4 != 4) return std::nullopt;
  // The header length counts 32-bit words, so 0x45 gives 5 × 4 = 20 bytes.
  const std::size_t headerSize = (datagram[0] & 0x0Fu) * 4u;
  // The IP total length bounds the ICMP message, so bytes past it in the buffer are ignored.
  const std::size_t totalSize = static_cast<std::size_t>(datagram[2] << 8 | datagram[3]);
  if (headerSize < kIpHeaderMin || totalSize < headerSize + kIcmpHeaderSize || totalSize > datagram.size())
    return std::nullopt;
  const auto request = datagram.subspan(headerSize, totalSize - headerSize);
  // A correct checksum sums to 0 over the whole message, checksum field included.
  if (request[0] != kEchoRequest || request[1] != 0 || Checksum(request) != 0) return std::nullopt;
  std::vector<std::uint8_t> reply(request.begin(), request.end());
  reply[0] = kEchoReply;
  // The checksum field is zeroed before summing, as it counts as zero in its own sum; identifier,
  // sequence and data stay as received.
  reply[2] = reply[3] = 0;
  const std::uint16_t sum = Checksum(reply);
  reply[2] = static_cast<std::uint8_t>(sum >> 8);
  reply[3] = static_cast<std::uint8_t>(sum);
  return reply;
}

}  // namespace korla::peers
