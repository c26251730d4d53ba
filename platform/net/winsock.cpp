#include "platform/net/winsock.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "platform/net/host_socket.h"
#include "platform/net/winsock_internal.h"

namespace korla::net {
namespace {

std::atomic<int> g_startups{0};

Family FamilyOf(int af) {
  switch (af) {
    case AF_INET: return Family::kIpv4;
    case AF_INET6: return Family::kIpv6;
    default: return Family::kUnspecified;
  }
}

std::shared_ptr<Socket> SocketOf(SOCKET s) {
  auto object = std::dynamic_pointer_cast<Socket>(kernel::LookupHandle(reinterpret_cast<HANDLE>(s)));
  if (!object) SetLastError(WSAENOTSOCK);
  return object;
}

struct Option {
  SocketOption option;
  bool boolean;  // a BOOL or DWORD flag rather than a number
};

std::optional<Option> OptionOf(int level, int name) {
  if (level == SOL_SOCKET && name == SO_BROADCAST) return Option{SocketOption::kBroadcast, true};
  if (level == SOL_SOCKET && name == SO_REUSEADDR) return Option{SocketOption::kReuseAddress, true};
  if (level == IPPROTO_IP && name == IP_TTL) return Option{SocketOption::kTimeToLive, false};
  if (level == IPPROTO_IP && name == IP_MULTICAST_TTL) return Option{SocketOption::kMulticastTimeToLive, false};
  if (level == IPPROTO_IP && name == IP_MULTICAST_LOOP) return Option{SocketOption::kMulticastLoop, true};
  if (level == IPPROTO_IP && name == IP_MULTICAST_IF) return Option{SocketOption::kMulticastInterface, false};
  if (level == IPPROTO_IPV6 && name == IPV6_UNICAST_HOPS) return Option{SocketOption::kIpv6UnicastHops, false};
  if (level == IPPROTO_IPV6 && name == IPV6_MULTICAST_HOPS) return Option{SocketOption::kIpv6MulticastHops, false};
  if (level == IPPROTO_IPV6 && name == IPV6_MULTICAST_LOOP) return Option{SocketOption::kIpv6MulticastLoop, true};
  if (level == IPPROTO_IPV6 && name == IPV6_MULTICAST_IF) return Option{SocketOption::kIpv6MulticastInterface, false};
  if (level == IPPROTO_IPV6 && name == IPV6_V6ONLY) return Option{SocketOption::kIpv6Only, true};
  return std::nullopt;
}

}  // namespace

bool WinsockStarted() {
  if (g_startups.load() > 0) return true;
  SetLastError(WSANOTINITIALISED);
  return false;
}

int WinsockFail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return SOCKET_ERROR;
}

std::optional<Endpoint> EndpointFromSockaddr(const sockaddr* address, int length) {
  if (!address || length < static_cast<int>(sizeof(sockaddr_in))) return std::nullopt;
  Endpoint e;
  if (address->sa_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(address);
    e.family = Family::kIpv4;
    e.port = ntohs(a->sin_port);
    std::memcpy(e.address.data(), &a->sin_addr, 4);
    return e;
  }
  if (address->sa_family == AF_INET6 && length >= static_cast<int>(sizeof(sockaddr_in6))) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(address);
    e.family = Family::kIpv6;
    e.port = ntohs(a->sin6_port);
    e.flowInfo = ntohl(a->sin6_flowinfo);
    std::memcpy(e.address.data(), &a->sin6_addr, 16);
    e.scopeId = a->sin6_scope_id;
    return e;
  }
  return std::nullopt;
}

int SockaddrFromEndpoint(const Endpoint& e, sockaddr_storage* out) {
  std::memset(out, 0, sizeof *out);
  if (e.family == Family::kIpv4) {
    auto* a = reinterpret_cast<sockaddr_in*>(out);
    a->sin_family = AF_INET;
    a->sin_port = htons(e.port);
    std::memcpy(&a->sin_addr, e.address.data(), 4);
    return sizeof(sockaddr_in);
  }
  auto* a = reinterpret_cast<sockaddr_in6*>(out);
  a->sin6_family = AF_INET6;
  a->sin6_port = htons(e.port);
  a->sin6_flowinfo = htonl(e.flowInfo);
  std::memcpy(&a->sin6_addr, e.address.data(), 16);
  a->sin6_scope_id = e.scopeId;
  return sizeof(sockaddr_in6);
}

}  // namespace korla::net

using namespace korla::net;

WINAPI_EXPORT int WSAAPI WSAStartup(WORD versionRequested, LPWSADATA data) {
  if (!data) return WSAEFAULT;
  if (LOBYTE(versionRequested) < 1) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  const WORD highest = MAKEWORD(2, 2);
  const bool above = LOBYTE(versionRequested) > 2 || (LOBYTE(versionRequested) == 2 && HIBYTE(versionRequested) > 2);
  data->wVersion = above ? highest : versionRequested;
  data->wHighVersion = highest;
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
  ++g_startups;
  return 0;
}

WINAPI_EXPORT int WSAAPI WSACleanup() {
  int count = g_startups.load();
  while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) return WinsockFail(WSANOTINITIALISED);
  return 0;
}

WINAPI_EXPORT int WSAAPI WSAGetLastError() { return static_cast<int>(GetLastError()); }
WINAPI_EXPORT void WSAAPI WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

WINAPI_EXPORT SOCKET WSAAPI socket(int af, int type, int protocol) {
  if (!WinsockStarted()) return INVALID_SOCKET;
  const Family family = FamilyOf(af);
  if (family == Family::kUnspecified) {
    WinsockFail(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  auto s = OpenSocket(family, type, protocol);
  if (!s) return INVALID_SOCKET;
  return reinterpret_cast<SOCKET>(korla::kernel::InsertHandle(std::move(s)));
}

WINAPI_EXPORT int WSAAPI closesocket(SOCKET s) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  auto sock = SocketOf(s);
  if (!sock) return SOCKET_ERROR;
  CancelOverlappedReceipts(*sock);  // before the callers' buffers go away
  CloseHandle(reinterpret_cast<HANDLE>(s));
  return 0;
}

WINAPI_EXPORT int WSAAPI bind(SOCKET s, const sockaddr* name, int namelen) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  auto sock = SocketOf(s);
  if (!sock) return SOCKET_ERROR;
  const auto local = EndpointFromSockaddr(name, namelen);
  if (!local) return WinsockFail(WSAEFAULT);
  return BindSocket(*sock, *local) ? 0 : SOCKET_ERROR;
}

WINAPI_EXPORT int WSAAPI connect(SOCKET s, const sockaddr* name, int namelen) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  auto sock = SocketOf(s);
  if (!sock) return SOCKET_ERROR;
  const auto remote = EndpointFromSockaddr(name, namelen);
  if (!remote) return WinsockFail(WSAEFAULT);
  return ConnectSocket(*sock, *remote) ? 0 : SOCKET_ERROR;
}

WINAPI_EXPORT int WSAAPI send(SOCKET s, const char* buf, int len, int flags) {
  return sendto(s, buf, len, flags, nullptr, 0);
}

WINAPI_EXPORT int WSAAPI sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  auto sock = SocketOf(s);
  if (!sock) return SOCKET_ERROR;
  if (len < 0 || (!buf && len)) return WinsockFail(WSAEFAULT);
  std::optional<Endpoint> remote;
  if (to) {
    remote = EndpointFromSockaddr(to, tolen);
    if (!remote) return WinsockFail(WSAEFAULT);
  }
  return static_cast<int>(SendOnSocket(*sock, buf, static_cast<std::size_t>(len), remote ? &*remote : nullptr));
}

WINAPI_EXPORT int WSAAPI recv(SOCKET s, char* buf, int len, int flags) {
  return recvfrom(s, buf, len, flags, nullptr, nullptr);
}

WINAPI_EXPORT int WSAAPI recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  auto sock = SocketOf(s);
  if (!sock) return SOCKET_ERROR;
  if (len < 0 || (!buf && len) || (from && !fromlen)) return WinsockFail(WSAEFAULT);
  Endpoint sender;
  const long n = ReceiveOnSocket(*sock, buf, static_cast<std::size_t>(len),
                                 ReceiveFlags{(flags & MSG_PEEK) != 0, (flags & MSG_OOB) != 0}, &sender);
  if (n >= 0 && from && sender.family != Family::kUnspecified) {
    sockaddr_storage address;
    const int length = SockaddrFromEndpoint(sender, &address);
    if (*fromlen < length) return WinsockFail(WSAEFAULT);
    std::memcpy(from, &address, static_cast<std::size_t>(length));
    *fromlen = length;
  }
  return static_cast<int>(n);
}

WINAPI_EXPORT int WSAAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  auto sock = SocketOf(s);
  if (!sock) return SOCKET_ERROR;
  if (!optval) return WinsockFail(WSAEFAULT);
  if (level == SOL_SOCKET && (optname == SO_RCVTIMEO || optname == SO_SNDTIMEO)) {
    if (optlen < static_cast<int>(sizeof(DWORD))) return WinsockFail(WSAEFAULT);
    DWORD ms;
    std::memcpy(&ms, optval, sizeof ms);
    (optname == SO_RCVTIMEO ? sock->receiveTimeoutMs : sock->sendTimeoutMs) = ms;
    return 0;
  }
  if (level == IPPROTO_IP && (optname == IP_ADD_MEMBERSHIP || optname == IP_DROP_MEMBERSHIP)) {
    if (optlen < static_cast<int>(sizeof(ip_mreq))) return WinsockFail(WSAEFAULT);
    ip_mreq request;
    std::memcpy(&request, optval, sizeof request);
    Endpoint group, local;
    group.family = local.family = Family::kIpv4;
    std::memcpy(group.address.data(), &request.imr_multiaddr, 4);
    std::memcpy(local.address.data(), &request.imr_interface, 4);
    return JoinMulticastGroup(*sock, group, local, optname == IP_ADD_MEMBERSHIP) ? 0 : SOCKET_ERROR;
  }
  if (level == IPPROTO_IPV6 && (optname == IPV6_ADD_MEMBERSHIP || optname == IPV6_DROP_MEMBERSHIP)) {
    if (optlen < static_cast<int>(sizeof(ipv6_mreq))) return WinsockFail(WSAEFAULT);
    ipv6_mreq request;
    std::memcpy(&request, optval, sizeof request);
    Endpoint group;
    group.family = Family::kIpv6;
    std::memcpy(group.address.data(), &request.ipv6mr_multiaddr, 16);
    return JoinMulticastGroup6(*sock, group, request.ipv6mr_interface, optname == IPV6_ADD_MEMBERSHIP) ? 0 : SOCKET_ERROR;
  }
  const auto option = OptionOf(level, optname);
  if (!option) return WinsockFail(WSAENOPROTOOPT);
  int value = 0;
  if (optlen >= static_cast<int>(sizeof(int))) std::memcpy(&value, optval, sizeof value);
  else if (optlen >= 1 && option->boolean) value = static_cast<unsigned char>(optval[0]);  // a BOOLEAN
  else return WinsockFail(WSAEFAULT);
  if (option->boolean) value = value != 0;
  return SetSocketOption(*sock, option->option, value) ? 0 : SOCKET_ERROR;
}
