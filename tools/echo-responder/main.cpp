// korla-echo-responder: answers ICMP echo requests (pings) to its host in the
// kernel's place, as a printer waking from sleep does: the first ones go
// unanswered.
//
//   korla-echo-responder [--miss N]
//
// Turns the kernel's own echo answers off in its network namespace
// (net.ipv4.icmp_echo_ignore_all), so it runs inside a test host only
// (korla-test-hosts exec PREFIX printerN -- korla-echo-responder) and refuses
// to start anywhere else. Lets the first N echo requests (default 0) pass
// unanswered and answers every later one with the same identifier, sequence
// number and data. Writes "ready" once it listens; ends on SIGTERM, SIGINT,
// SIGHUP or SIGQUIT, and puts the setting back as it found it.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tools/echo-responder/echo_reply.h"
#include "tools/echo-responder/test_host_namespace.h"

namespace {

constexpr const char* kUsage = "usage: korla-echo-responder [--miss N]\n";
constexpr const char* kIgnoreEchoes = "/proc/sys/net/ipv4/icmp_echo_ignore_all";

std::optional<std::string> ReadSetting() {
  std::string value;
  if (!(std::ifstream(kIgnoreEchoes) >> value)) return std::nullopt;
  return value;
}

bool WriteSetting(const std::string& value) { return static_cast<bool>(std::ofstream(kIgnoreEchoes) << value << "\n"); }

// Answers echo requests until one of the blocked ending signals arrives: 0,
// or 1 when receiving failed.
int Serve(int socket, int signals, unsigned long miss) {
  std::array<std::uint8_t, 65536> datagram;
  pollfd waits[] = {{socket, POLLIN, 0}, {signals, POLLIN, 0}};
  for (;;) {
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("korla-echo-responder: poll");
      return 1;
    }
    if (waits[1].revents) return 0;
    if (!waits[0].revents) continue;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t n = ::recvfrom(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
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
    ::sendto(socket, reply->data(), reply->size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long miss = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage
                << "Answers pings to its test host in the kernel's place, as a printer waking from sleep does: the first\n"
                   "N echo requests (default 0) go unanswered. Runs only inside a test host\n"
                   "(korla-test-hosts exec PREFIX printerN -- korla-echo-responder). Writes \"ready\" once it listens.\n";
      return 0;
    }
    const std::string_view value = i + 1 < argc ? argv[++i] : "";
    if (option != "--miss" || std::from_chars(value.data(), value.data() + value.size(), miss).ptr != value.data() + value.size() ||
        value.empty()) {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (!korla::peers::InTestHostNamespace()) {
    std::cerr << "korla-echo-responder: runs only inside a test host (korla-test-hosts exec PREFIX printerN -- "
                 "korla-echo-responder); it would turn this network's echo answers off\n";
    return 1;
  }
  // The ending signals wait in a descriptor from here on, so no signal ends
  // the program between turning the answers off and putting them back.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&ending, s);
  ::signal(SIGPIPE, SIG_IGN);
  const int signals = ::sigprocmask(SIG_BLOCK, &ending, nullptr) == 0 ? ::signalfd(-1, &ending, SFD_CLOEXEC) : -1;
  if (signals < 0) {
    std::perror("korla-echo-responder: signals");
    return 1;
  }
  const int socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (socket < 0) {
    std::perror("korla-echo-responder: raw socket");
    return 1;
  }
  const std::optional<std::string> original = ReadSetting();
  if (!original || !WriteSetting("1")) {
    std::cerr << "korla-echo-responder: cannot turn the kernel's echo answers off\n";
    return 1;
  }
  std::cout << "ready" << std::endl;
  const int status = Serve(socket, signals, miss);
  if (!WriteSetting(*original)) {
    std::cerr << "korla-echo-responder: cannot put " << kIgnoreEchoes << " back to " << *original << "\n";
    return 1;
  }
  return status;
}
