#include "platform/net/icmp_reply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using korla::net::EchoRequest;
using korla::net::EchoStatus;
using korla::net::ReadEchoAnswer;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kId = 0x1234;
constexpr std::uint16_t kSequence = 7;

// An ICMP header with the request's identifier and sequence number.
Bytes Icmp(std::uint8_t type, std::uint8_t code, const Bytes& rest = {}, std::uint16_t sequence = kSequence) {
  Bytes b{type, code, 0, 0, kId >> 8, kId & 0xFF, static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence)};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// An IPv4 header that says it is `words` 32-bit words long (options zero)
// before `payload`, whose total length is `total` (0: header and payload).
Bytes Ipv4(const Bytes& payload, std::uint8_t words = 5, std::size_t total = 0, std::uint8_t protocol = 1) {
  Bytes b(std::max(words * 4u, 20u), 0);
  b[0] = static_cast<std::uint8_t>(0x40 | words);
  if (!total) total = b.size() + payload.size();
  b[2] = static_cast<std::uint8_t>(total >> 8);
  b[3] = static_cast<std::uint8_t>(total);
  b[8] = 61;  // time to live
  b[9] = protocol;
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes Ipv6(const Bytes& payload, std::uint8_t next = 58) {
  Bytes b(40, 0);
  b[0] = 0x60;
  b[6] = next;
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

Bytes Plus(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Describe(const std::optional<korla::net::EchoAnswer>& answer) {
  if (!answer) return "not ours";
  static const char* const kNames[] = {"success", "timed out", "net unreachable", "host unreachable", "port unreachable", "ttl expired", "failure"};
  std::string text = kNames[static_cast<int>(answer->status)];
  text += " data " + std::to_string(answer->data.size()) + " ttl " + std::to_string(answer->ttl);
  return text;
}

TEST(IcmpReply, ReadsWhatEachSocketReceives) {
  const EchoRequest ping{false, false, kId, kSequence}, raw{false, true, kId, kSequence};
  const EchoRequest ping6{true, false, kId, kSequence}, raw6{true, true, kId, kSequence};
  const Bytes echo = Icmp(8, 0);  // our request, as an error quotes it
  const Bytes data{1, 2, 3, 4};
  struct Case {
    const char* what;
    EchoRequest request;
    Bytes packet;
    const char* answer;
  } cases[] = {
      {"reply on a ping socket", ping, Icmp(0, 0, data), "success data 4 ttl 0"},
      {"another request's reply", ping, Icmp(0, 0, data, kSequence + 1), "not ours"},
      {"ping socket: the kernel matched the identifier", {false, false, 1, kSequence}, Icmp(0, 0, data), "success data 4 ttl 0"},
      {"raw: another process's identifier", {false, true, 1, kSequence}, Ipv4(Icmp(0, 0, data)), "not ours"},
      {"raw reply with its IP header", raw, Ipv4(Icmp(0, 0, data)), "success data 4 ttl 61"},
      {"raw reply with IP options", raw, Ipv4(Icmp(0, 0, data), 7), "success data 4 ttl 61"},
      {"raw reply padded past its total length", raw, Plus(Ipv4(Icmp(0, 0, data), 5, 32), Bytes(6, 0xEE)), "success data 4 ttl 61"},
      {"raw reply longer than the packet says", raw, Ipv4(Icmp(0, 0, data), 5, 40), "not ours"},
      {"raw reply whose total length ends in its header", raw, Ipv4(Icmp(0, 0, data), 5, 16), "not ours"},
      {"raw reply whose IP header is too short", raw, Ipv4(Icmp(0, 0, data), 2), "not ours"},
      {"raw reply whose IP header runs past the packet", raw, Cut(Ipv4(Icmp(0, 0, data), 15), 40), "not ours"},
      {"raw packet of another protocol", raw, Ipv4(Icmp(0, 0, data), 5, 0, 17), "not ours"},
      {"time exceeded", raw, Ipv4(Icmp(11, 0, Ipv4(echo))), "ttl expired data 0 ttl 61"},
      {"network unreachable", raw, Ipv4(Icmp(3, 0, Ipv4(echo))), "net unreachable data 0 ttl 61"},
      {"port unreachable", raw, Ipv4(Icmp(3, 3, Ipv4(echo))), "port unreachable data 0 ttl 61"},
      {"host unreachable", raw, Ipv4(Icmp(3, 1, Ipv4(echo))), "host unreachable data 0 ttl 61"},
      {"an error about another request", raw, Ipv4(Icmp(3, 1, Ipv4(Icmp(8, 0, {}, 9)))), "not ours"},
      {"an error quoting a reply", raw, Ipv4(Icmp(3, 1, Ipv4(Icmp(0, 0)))), "not ours"},
      {"an error cut inside the quoted ICMP header", raw, Ipv4(Icmp(3, 1, Ipv4(Cut(echo, 7)))), "not ours"},
      // Read with a short quoted header, these would have quoted our request.
      {"an error whose quoted IP header is too short", raw, Ipv4(Icmp(3, 1, Plus(Bytes{0x41, 0, 0, 0}, echo))), "not ours"},
      {"an error quoting another protocol", raw, Ipv4(Icmp(3, 1, Ipv4(echo, 5, 0, 17))), "not ours"},
      {"IPv6 reply", ping6, Icmp(129, 0, data), "success data 4 ttl 0"},
      {"IPv6 reply on a raw socket: no IP header", raw6, Icmp(129, 0, data), "success data 4 ttl 0"},
      {"an IPv4 reply on an IPv6 socket", ping6, Icmp(0, 0, data), "not ours"},
      {"IPv6 port unreachable", raw6, Icmp(1, 4, Ipv6(Icmp(128, 0))), "port unreachable data 0 ttl 0"},
      {"IPv6 hop limit exceeded", raw6, Icmp(3, 0, Ipv6(Icmp(128, 0))), "ttl expired data 0 ttl 0"},
      {"IPv6 error quoting an extension header", raw6, Icmp(1, 4, Ipv6(Icmp(128, 0), 0)), "not ours"},
      {"IPv6 error quoting no IPv6 header", raw6, Icmp(1, 4, Plus(Ipv4(Icmp(128, 0)), Bytes(20, 0))), "not ours"},
      {"ICMP header cut short", ping, Bytes{0, 0, 0, 0, 0x12, 0x34, 0}, "not ours"},
      {"nothing", ping, {}, "not ours"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ReadEchoAnswer(c.packet, c.request)), c.answer) << c.what;
}

TEST(IcmpReply, AReplysDataIsWhatFollowsItsIcmpHeader) {
  const Bytes packet = Ipv4(Icmp(0, 0, {9, 8, 7}));
  const auto answer = ReadEchoAnswer(packet, {false, true, kId, kSequence});
  ASSERT_TRUE(answer);
  EXPECT_EQ(Bytes(answer->data.begin(), answer->data.end()), (Bytes{9, 8, 7}));
  EXPECT_EQ(answer->data.data(), packet.data() + 28);
}

}  // namespace
