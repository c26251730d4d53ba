#include "platform/net/host_icmp.h"

#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/net/host_address.h"
#include "platform/net/icmp_reply.h"

namespace korla::net {
namespace {

std::atomic<std::uint16_t> g_sequence{1};

struct Probe {
  int fd = -1;
  bool raw = false;
  ~Probe() {
    if (fd >= 0) ::close(fd);
  }
};

std::uint16_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size & 1) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

bool SameAddress(const Endpoint& e, const sockaddr_storage& a) {
  if (e.family == Family::kIpv4)
    return a.ss_family == AF_INET && !std::memcmp(&reinterpret_cast<const sockaddr_in&>(a).sin_addr, e.address.data(), 4);
  return a.ss_family == AF_INET6 && !std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, e.address.data(), 16);
}

Probe OpenProbe(bool v6) {
  Probe p;
  const int family = v6 ? AF_INET6 : AF_INET;
  const int protocol = v6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
  p.fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
  if (p.fd < 0) {
    p.fd = ::socket(family, SOCK_RAW | SOCK_CLOEXEC, protocol);
    p.raw = true;
  }
  return p;
}

}  // namespace

EchoResult SendEcho(const Endpoint& destination, const Endpoint* source, std::span<const std::uint8_t> payload, int ttl,
                    DWORD timeoutMs) {
  EchoResult result;
  const bool v6 = destination.family == Family::kIpv6;
  Probe probe = OpenProbe(v6);
  if (probe.fd < 0) return result;
  if (ttl > 0) {
    const int level = v6 ? IPPROTO_IPV6 : IPPROTO_IP;
    const int name = v6 ? IPV6_UNICAST_HOPS : IP_TTL;
    ::setsockopt(probe.fd, level, name, &ttl, sizeof ttl);
  }
  sockaddr_storage address;
  if (source) {
    const socklen_t length = ToHostAddress(*source, &address);
    if (::bind(probe.fd, reinterpret_cast<sockaddr*>(&address), length) != 0) return result;
  }
  const std::uint16_t id = static_cast<std::uint16_t>(::getpid());
  const std::uint16_t seq = g_sequence++;
  std::vector<std::uint8_t> request(8 + payload.size());
  request[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
  request[4] = static_cast<std::uint8_t>(id >> 8);
  request[5] = static_cast<std::uint8_t>(id);
  request[6] = static_cast<std::uint8_t>(seq >> 8);
  request[7] = static_cast<std::uint8_t>(seq);
  if (!payload.empty()) std::memcpy(request.data() + 8, payload.data(), payload.size());
  if (!v6) {  // the kernel sums ICMPv6 itself
    const std::uint16_t sum = Checksum(request.data(), request.size());
    request[2] = static_cast<std::uint8_t>(sum >> 8);
    request[3] = static_cast<std::uint8_t>(sum);
  }
  const socklen_t length = ToHostAddress(destination, &address);
  const std::uint64_t start = clock::NowMs();
  if (::sendto(probe.fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&address), length) < 0) return result;

  const auto deadline = clock::Deadline(timeoutMs);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      result.status = EchoStatus::kTimedOut;
      return result;
    }
    pollfd p{probe.fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count())) <= 0) continue;
    std::uint8_t packet[65536];
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(probe.fd, packet, sizeof packet, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0) continue;
    // A ping socket's kernel replaces the identifier and matches it itself.
    const auto answer = ReadEchoAnswer({packet, static_cast<std::size_t>(n)}, EchoRequest{v6, probe.raw, id, seq});
    if (!answer) continue;
    if (answer->status == EchoStatus::kSuccess && !SameAddress(destination, from)) continue;
    result.status = answer->status;
    result.from = FromHostAddress(reinterpret_cast<sockaddr*>(&from));
    result.from.port = 0;
    if (answer->status == EchoStatus::kSuccess) result.data.assign(answer->data.begin(), answer->data.end());
    result.ttl = answer->ttl;
    result.roundTripMs = static_cast<DWORD>(clock::NowMs() - start);
    return result;
  }
}

}  // namespace korla::net
