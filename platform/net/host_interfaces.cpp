#include "platform/net/host_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/net/host_address.h"

namespace korla::net {
namespace {

int PrefixLength(const sockaddr* mask) {
  if (!mask) return 0;
  const auto* bytes = mask->sa_family == AF_INET
                          ? reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr)
                          : reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr);
  const int size = mask->sa_family == AF_INET ? 4 : 16;
  int bits = 0;
  for (int i = 0; i < size; ++i) bits += std::popcount(bytes[i]);
  return bits;
}

std::uint32_t Mtu(const std::string& name) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  ifreq request{};
  std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
  const int ok = ::ioctl(fd, SIOCGIFMTU, &request);
  ::close(fd);
  return ok == 0 ? static_cast<std::uint32_t>(request.ifr_mtu) : 0;
}

std::vector<std::uint8_t> ParseHardwareAddress(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, ':')) bytes.push_back(static_cast<std::uint8_t>(std::stoul(part, nullptr, 16)));
  return bytes;
}

}  // namespace

std::vector<InterfaceInfo> ReadInterfaces() {
  std::map<std::string, InterfaceInfo> byName;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    auto& info = byName[a->ifa_name];
    info.name = a->ifa_name;
    info.index = ::if_nametoindex(a->ifa_name);
    info.up = a->ifa_flags & IFF_UP;
    info.loopback = a->ifa_flags & IFF_LOOPBACK;
    if (!a->ifa_addr) continue;
    if (a->ifa_addr->sa_family == AF_PACKET) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
      info.hardwareAddress.assign(link->sll_addr, link->sll_addr + std::min<int>(link->sll_halen, 8));
    } else if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) {
      InterfaceAddress entry;
      entry.address = FromHostAddress(a->ifa_addr);
      entry.prefixLength = PrefixLength(a->ifa_netmask);
      info.addresses.push_back(entry);
    }
  }
  ::freeifaddrs(list);
  std::vector<InterfaceInfo> out;
  for (auto& [name, info] : byName) {
    info.mtu = Mtu(name);
    out.push_back(std::move(info));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
  return out;
}

std::uint32_t DefaultLinkZone() {
  for (const auto& i : ReadInterfaces()) {
    if (!i.up || i.loopback) continue;
    for (const auto& a : i.addresses)
      if (a.address.family == Family::kIpv6) return i.index;
  }
  return 0;
}

std::vector<NeighbourEntry> ReadNeighbours() {
  // The calling thread's namespace, which a test thread may have changed.
  std::ifstream in("/proc/thread-self/net/arp");
  std::string line;
  std::getline(in, line);  // heading
  std::vector<NeighbourEntry> out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string ip, type, flags, mac, mask, device;
    if (!(fields >> ip >> type >> flags >> mac >> mask >> device)) continue;
    NeighbourEntry entry;
    if (::inet_pton(AF_INET, ip.c_str(), &entry.address) != 1) continue;
    const unsigned long f = std::stoul(flags, nullptr, 16);
    entry.complete = f & 0x2;   // ATF_COM
    entry.permanent = f & 0x4;  // ATF_PERM
    entry.interfaceIndex = ::if_nametoindex(device.c_str());
    entry.hardwareAddress = ParseHardwareAddress(mac);
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<RouteEntry> ReadRoutes() {
  std::ifstream in("/proc/thread-self/net/route");
  std::string line;
  std::getline(in, line);
  std::vector<RouteEntry> out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, destination, gateway, flags, refs, use, metric, mask;
    if (!(fields >> device >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
    // The kernel prints each address as the hexadecimal of its in-memory word,
    // which read back gives the word in network order.
    RouteEntry r;
    r.destination = static_cast<std::uint32_t>(std::stoul(destination, nullptr, 16));
    r.gateway = static_cast<std::uint32_t>(std::stoul(gateway, nullptr, 16));
    r.mask = static_cast<std::uint32_t>(std::stoul(mask, nullptr, 16));
    r.metric = static_cast<std::uint32_t>(std::stoul(metric));
    r.interfaceIndex = ::if_nametoindex(device.c_str());
    out.push_back(r);
  }
  return out;
}

void ProvokeNeighbourResolution(std::uint32_t address) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);
  to.sin_addr.s_addr = address;
  ::sendto(fd, "", 0, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(fd);
}

}  // namespace korla::net
