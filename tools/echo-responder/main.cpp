// korla-echo-responder: answers ICMP echo requests (pings) to its host in the
// kernel's place, as a printer waking from sleep does: the first ones go
// unanswered.
//
//   korla-echo-responder [--miss N]
//
// Turns the kernel's own echo answers off in its network namespace
// (net.ipv4.icmp_echo_ignore_all), so it belongs inside a test host only.
// Lets the first N echo requests (default 0) pass unanswered and answers
// every later one with the same identifier, sequence number and data.
// Writes "ready" once it listens; ends on SIGTERM.
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string_view>

#include "tools/echo-responder/echo_reply.h"

int main(int argc, char** argv) {
  unsigned long miss = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const std::string_view value = i + 1 < argc ? argv[++i] : "";
    if (option != "--miss" || std::from_chars(value.data(), value.data() + value.size(), miss).ptr != value.data() + value.size() ||
        value.empty()) {
      std::cerr << "usage: korla-echo-responder [--miss N]\n";
      return 2;
    }
  }
  const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    std::perror("korla-echo-responder: raw socket");
    return 1;
  }
  if (!(std::ofstream("/proc/sys/net/ipv4/icmp_echo_ignore_all") << "1\n")) {
    std::cerr << "korla-echo-responder: cannot turn the kernel's echo answers off\n";
    return 1;
  }
  std::cout << "ready" << std::endl;

  std::array<std::uint8_t, 65536> datagram;
  for (;;) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t n = ::recvfrom(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::perror("korla-echo-responder: receive");
      return 1;
    }
    const auto reply = korla::peers::EchoReplyTo({datagram.data(), static_cast<std::size_t>(n)});
    if (!reply) continue;
    if (miss > 0) {
      --miss;
      continue;
    }
    ::sendto(fd, reply->data(), reply->size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  }
}
