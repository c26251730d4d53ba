// korla-slp-responder: the SLPv2 service agent of a virtual network printer.
//
//   korla-slp-responder [--address TEXT] [--name TEXT] [--device-id TEXT]
//                       [--attributes LIST] [--reply-size BYTES]
//                       [--malformed MODE] [--service TYPE] [--interface NAME]
//
// Answers Attribute Requests for the printer's service type (default
// "service:printer:raw-tcp") in scope DEFAULT, sent to UDP port 427 by
// broadcast, unicast or to the IPv6 link-local group FF02::116 on the
// interface (default eth0). The reply's attribute list is
// "(x-ip-addr=ADDRESS),(printer-name=NAME),(device-id=DEVICE-ID)", each part
// only when given, or LIST as given. The list is padded with an
// "(x-pad=...)" attribute so that the reply has BYTES bytes: by default the
// 128 bytes of a printer's reply, whose list holds more than these three
// attributes (the installer's search takes no reply shorter than 100 bytes);
// a LIST given is sent as it is unless --reply-size is given too, and
// --reply-size 0 pads nothing.
//
// --malformed answers as no real agent would: truncated (half the reply),
// wrong-xid (another transaction id), oversized (a 4000-byte attribute
// list), wrong-port (the reply comes from port 1427).
//
// Writes "ready" once it listens.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/slp-responder/slp_message.h"

namespace {

constexpr std::uint16_t kSlpPort = 427;
constexpr std::size_t kPrinterReplySize = 128;

struct Settings {
  std::string address, name, deviceId;
  std::string attributes;  // the whole list, when given
  std::optional<std::size_t> replySize;  // unless given: the printer's size for a list made here, none for a LIST
  std::string malformed;
  std::string service = "service:printer:raw-tcp";
  std::string interfaceName = "eth0";
};

constexpr std::uint16_t kWrongPort = 1427;

int Usage(std::ostream& out = std::cerr, int status = 2) {
  out << "usage: korla-slp-responder [--address TEXT] [--name TEXT] [--device-id TEXT] [--attributes LIST]\n"
         "                           [--reply-size BYTES] [--malformed MODE] [--service TYPE] [--interface NAME]\n"
         "The SLP service agent of a stand-in network printer: answers attribute requests on UDP port 427\n"
         "with (x-ip-addr=TEXT),(printer-name=TEXT),(device-id=TEXT), each when given, or LIST as given.\n"
         "  --reply-size BYTES  pads the reply to BYTES (default 128, as a printer's reply; 0 pads nothing;\n"
         "                      a LIST is sent unpadded unless this is given)\n"
         "  --malformed MODE    truncated, wrong-xid, oversized or wrong-port: a reply no printer sends\n"
         "  --service TYPE      the service type answered (default service:printer:raw-tcp)\n"
         "  --interface NAME    where it joins the IPv6 group FF02::116 (default eth0)\n"
         "Writes \"ready\" once it listens.\n";
  return status;
}

std::string Attributes(const Settings& s) {
  if (s.malformed == "oversized") return "(x-pad=" + std::string(4000, 'X') + ")";
  if (!s.attributes.empty()) return s.attributes;
  std::string list;
  auto add = [&](const char* tag, const std::string& value) {
    if (value.empty()) return;
    if (!list.empty()) list += ",";
    list += std::string("(") + tag + "=" + value + ")";
  };
  add("x-ip-addr", s.address);
  add("printer-name", s.name);
  add("device-id", s.deviceId);
  return list;
}

int OpenIpv4(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return fd;
}

// An IPv6 socket on a port; on the SLP port it joins the SLP group.
int OpenIpv6(std::uint16_t port, const std::string& interfaceName) {
  const int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
  const int on = 1;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(port);
  if (fd < 0 || ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    return -1;
  if (port != kSlpPort) return fd;
  ipv6_mreq group{};
  inet_pton(AF_INET6, "ff02::116", &group.ipv6mr_multiaddr);
  group.ipv6mr_interface = ::if_nametoindex(interfaceName.c_str());
  if (::setsockopt(fd, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, &group, sizeof group) != 0) return -1;
  return fd;
}

// The reply to a request, padded or spoilt as the settings ask.
std::vector<std::uint8_t> Reply(const korla::peers::AttributeRequest& request, const Settings& settings) {
  korla::peers::AttributeRequest answered = request;
  if (settings.malformed == "wrong-xid") answered.xid = static_cast<std::uint16_t>(request.xid + 1);
  std::string attributes = Attributes(settings);
  auto reply = korla::peers::BuildAttributeReply(answered, attributes);
  const std::size_t size = settings.replySize.value_or(settings.attributes.empty() ? kPrinterReplySize : 0);
  if (size > reply.size()) {
    const std::size_t missing = size - reply.size();
    const std::string separator = attributes.empty() ? "" : ",";
    const std::size_t frame = separator.size() + std::string("(x-pad=)").size();
    attributes += missing >= frame ? separator + "(x-pad=" + std::string(missing - frame, 'p') + ")" : std::string(missing, ' ');
    reply = korla::peers::BuildAttributeReply(answered, attributes);
  }
  if (settings.malformed == "truncated") reply.resize(reply.size() / 2);
  return reply;
}

void Answer(int fd, int wrongPortFd, const Settings& settings) {
  std::uint8_t datagram[1500];
  sockaddr_storage from{};
  socklen_t fromLength = sizeof from;
  const ssize_t n = ::recvfrom(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n <= 0) return;
  const auto request = korla::peers::ParseAttributeRequest({datagram, static_cast<std::size_t>(n)});
  if (!request || !korla::peers::ListContains(request->url, settings.service) ||
      !korla::peers::ListContains(request->scopes, "DEFAULT"))
    return;
  // A responder already named in the previous-responder list stays silent.
  if (!settings.address.empty() && korla::peers::ListContains(request->previousResponders, settings.address)) return;
  const auto reply = Reply(*request, settings);
  ::sendto(settings.malformed == "wrong-port" ? wrongPortFd : fd, reply.data(), reply.size(), 0,
           reinterpret_cast<sockaddr*>(&from), fromLength);
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") return Usage(std::cout, 0);
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--address") settings.address = value;
    else if (option == "--name") settings.name = value;
    else if (option == "--device-id") settings.deviceId = value;
    else if (option == "--attributes") settings.attributes = value;
    else if (option == "--reply-size") {
      std::size_t size = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
      if (error != std::errc() || end != value.data() + value.size()) return Usage();
      settings.replySize = size;
    }
    else if (option == "--malformed") settings.malformed = value;
    else if (option == "--service") settings.service = value;
    else if (option == "--interface") settings.interfaceName = value;
    else return Usage();
  }
  const std::string& m = settings.malformed;
  if (!m.empty() && m != "truncated" && m != "wrong-xid" && m != "oversized" && m != "wrong-port") return Usage();
  const int v4 = OpenIpv4(kSlpPort), v4Wrong = OpenIpv4(kWrongPort);
  const int v6 = OpenIpv6(kSlpPort, settings.interfaceName), v6Wrong = OpenIpv6(kWrongPort, settings.interfaceName);
  if (v4 < 0 || v6 < 0 || v4Wrong < 0 || v6Wrong < 0) {
    std::perror("korla-slp-responder: cannot listen on port 427");
    return 1;
  }
  std::cout << "ready" << std::endl;
  pollfd fds[2] = {{v4, POLLIN, 0}, {v6, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) Answer(v4, v4Wrong, settings);
    if (fds[1].revents & POLLIN) Answer(v6, v6Wrong, settings);
  }
}
