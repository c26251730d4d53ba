#include "platform/net/icmp_reply.h"

#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>

namespace korla::net {
namespace {

constexpr std::size_t kIcmpHeader = 8;
constexpr std::size_t kIpv4Header = 20;  // without options
constexpr std::size_t kIpv6Header = 40;

std::uint16_t Word(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

// The length of the IP header at the start of `packet` when it is an IPv4
// header of protocol `protocol` that lies inside it, else 0.
std::size_t Ipv4HeaderSize(std::span<const std::uint8_t> packet, std::uint8_t protocol) {
  if (packet.size() < kIpv4Header || packet[0] >> 4 != 4 || packet[9] != protocol) return 0;
  const std::size_t size = (packet[0] & 0x0F) * 4u;
  return size >= kIpv4Header && size <= packet.size() ? size : 0;
}

bool Matches(std::span<const std::uint8_t> echo, const EchoRequest& request) {
  return Word(&echo[6]) == request.sequence && (!request.raw || Word(&echo[4]) == request.id);
}

}  // namespace

std::optional<EchoAnswer> ReadEchoAnswer(std::span<const std::uint8_t> packet, const EchoRequest& request) {
  EchoAnswer answer;
  if (request.raw && !request.v6) {
    const std::size_t header = Ipv4HeaderSize(packet, IPPROTO_ICMP);
    if (!header) return std::nullopt;
    // The datagram is as long as its header says; what follows is not its.
    const std::size_t total = Word(&packet[2]);
    if (total < header || total > packet.size()) return std::nullopt;
    answer.ttl = packet[8];
    packet = packet.subspan(header, total - header);
  }
  if (packet.size() < kIcmpHeader) return std::nullopt;
  const std::uint8_t type = packet[0], code = packet[1];
  const bool v6 = request.v6;
  if (type == (v6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY)) {
    if (!Matches(packet, request)) return std::nullopt;
    answer.status = EchoStatus::kSuccess;
    answer.data = packet.subspan(kIcmpHeader);
    return answer;
  }
  // An error carries the offending packet: its IP header, then our ICMP header.
  const bool unreachable = v6 ? type == ICMP6_DST_UNREACH : type == ICMP_DEST_UNREACH;
  const bool expired = v6 ? type == ICMP6_TIME_EXCEEDED : type == ICMP_TIME_EXCEEDED;
  if (!unreachable && !expired) return std::nullopt;
  const auto inner = packet.subspan(kIcmpHeader);
  std::size_t header = 0;
  if (v6) header = inner.size() >= kIpv6Header && inner[0] >> 4 == 6 && inner[6] == IPPROTO_ICMPV6 ? kIpv6Header : 0;
  else header = Ipv4HeaderSize(inner, IPPROTO_ICMP);
  if (!header || inner.size() - header < kIcmpHeader) return std::nullopt;
  const auto echo = inner.subspan(header);
  if (echo[0] != (v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO) || !Matches(echo, request)) return std::nullopt;
  answer.status = EchoStatus::kTtlExpired;
  if (unreachable) {
    if (v6) answer.status = code == ICMP6_DST_UNREACH_NOPORT ? EchoStatus::kPortUnreachable : EchoStatus::kHostUnreachable;
    else answer.status = code == ICMP_NET_UNREACH    ? EchoStatus::kNetUnreachable
                         : code == ICMP_PORT_UNREACH ? EchoStatus::kPortUnreachable
                                                     : EchoStatus::kHostUnreachable;
  }
  return answer;
}

}  // namespace korla::net
