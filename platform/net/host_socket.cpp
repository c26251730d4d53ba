#include "platform/net/host_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/kernel/errors.h"
#include "platform/net/host_address.h"
#include "platform/net/host_interfaces.h"
#include "platform/net/wsa_errors.h"

namespace korla::net {
namespace {

bool Fail(int error) {
  SetLastError(static_cast<DWORD>(WsaErrorFromErrno(error)));
  return false;
}

int HostFamily(Family family) {
  switch (family) {
    case Family::kIpv4: return AF_INET;
    case Family::kIpv6: return AF_INET6;
    default: return AF_UNSPEC;
  }
}

// Waits for `events` until the machine deadline of machineMs (0: for ever).
bool WaitFor(int fd, short events, DWORD machineMs) {
  if (machineMs == 0 || machineMs == INFINITE) machineMs = INFINITE;
  const auto deadline = clock::Deadline(machineMs);
  for (;;) {
    int waitMs = -1;
    if (machineMs != INFINITE) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return Fail(ETIMEDOUT);
      waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, waitMs);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return Fail(errno);
  }
}

}  // namespace

socklen_t ToHostAddress(const Endpoint& e, sockaddr_storage* out) {
  std::memset(out, 0, sizeof *out);
  if (e.family == Family::kIpv4) {
    auto* a = reinterpret_cast<sockaddr_in*>(out);
    a->sin_family = AF_INET;
    a->sin_port = htons(e.port);
    std::memcpy(&a->sin_addr, e.address.data(), 4);
    return sizeof *a;
  }
  auto* a = reinterpret_cast<sockaddr_in6*>(out);
  a->sin6_family = AF_INET6;
  a->sin6_port = htons(e.port);
  a->sin6_flowinfo = htonl(e.flowInfo);
  std::memcpy(&a->sin6_addr, e.address.data(), 16);
  a->sin6_scope_id = e.scopeId;
  const bool linkLocal = e.address[0] == 0xFE && (e.address[1] & 0xC0) == 0x80;
  if (linkLocal && e.scopeId == 0) a->sin6_scope_id = DefaultLinkZone();
  return sizeof *a;
}

Endpoint FromHostAddress(const sockaddr* address) {
  Endpoint e;
  if (address->sa_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(address);
    e.family = Family::kIpv4;
    e.port = ntohs(a->sin_port);
    std::memcpy(e.address.data(), &a->sin_addr, 4);
  } else if (address->sa_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(address);
    e.family = Family::kIpv6;
    e.port = ntohs(a->sin6_port);
    e.flowInfo = ntohl(a->sin6_flowinfo);
    std::memcpy(e.address.data(), &a->sin6_addr, 16);
    e.scopeId = a->sin6_scope_id;
  }
  return e;
}

Socket::~Socket() { ::close(fd_); }

bool Socket::Read(void* buffer, DWORD size, DWORD* done) {
  const long n = ReceiveOnSocket(*this, buffer, size, {}, nullptr);
  if (n < 0) return false;
  *done = static_cast<DWORD>(n);
  return true;
}

bool Socket::Write(const void* buffer, DWORD size, DWORD* done) {
  const long n = SendOnSocket(*this, buffer, size, nullptr);
  if (n < 0) return false;
  *done = static_cast<DWORD>(n);
  return true;
}

std::shared_ptr<Socket> OpenSocket(Family family, int type, int protocol) {
  const int fd = ::socket(HostFamily(family), type | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    Fail(errno);
    return nullptr;
  }
  return std::make_shared<Socket>(fd, family, type);
}

bool BindSocket(Socket& socket, const Endpoint& local) {
  sockaddr_storage a;
  const socklen_t length = ToHostAddress(local, &a);
  return ::bind(socket.fd(), reinterpret_cast<sockaddr*>(&a), length) == 0 || Fail(errno);
}

bool ConnectSocket(Socket& socket, const Endpoint& remote) {
  sockaddr_storage a;
  const socklen_t length = ToHostAddress(remote, &a);
  while (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&a), length) != 0) {
    if (errno != EINTR) return Fail(errno);
  }
  return true;
}

long SendOnSocket(Socket& socket, const void* data, std::size_t size, const Endpoint* to) {
  sockaddr_storage a;
  const socklen_t length = to ? ToHostAddress(*to, &a) : 0;
  if (!WaitFor(socket.fd(), POLLOUT, socket.sendTimeoutMs)) return -1;
  for (;;) {
    const ssize_t n = ::sendto(socket.fd(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT,
                               to ? reinterpret_cast<sockaddr*>(&a) : nullptr, length);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EAGAIN && WaitFor(socket.fd(), POLLOUT, socket.sendTimeoutMs)) continue;
    if (errno != EINTR) return Fail(errno), -1;
  }
}

long ReceiveOnSocket(Socket& socket, void* buffer, std::size_t size, ReceiveFlags flags, Endpoint* from) {
  // MSG_TRUNC reports a datagram's whole length (on a stream it would drop data).
  const int hostFlags = MSG_DONTWAIT | (flags.peek ? MSG_PEEK : 0) | (flags.outOfBand ? MSG_OOB : 0) |
                        (socket.datagram() ? MSG_TRUNC : 0);
  for (;;) {
    if (!WaitFor(socket.fd(), POLLIN, socket.receiveTimeoutMs)) return -1;
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    const ssize_t n = ::recvfrom(socket.fd(), buffer, size, hostFlags, reinterpret_cast<sockaddr*>(&a), &length);
    if (n >= 0) {
      if (from && length) *from = FromHostAddress(reinterpret_cast<sockaddr*>(&a));
      // A datagram larger than the buffer is cut and reported, as Windows does.
      if (static_cast<std::size_t>(n) > size) return Fail(EMSGSIZE), -1;
      return static_cast<long>(n);
    }
    if (errno != EAGAIN && errno != EINTR) return Fail(errno), -1;
  }
}

bool SetSocketOption(Socket& socket, SocketOption option, int value) {
  int level = SOL_SOCKET, name = 0;
  unsigned char byte = static_cast<unsigned char>(value);
  const void* data = &value;
  socklen_t length = sizeof value;
  switch (option) {
    case SocketOption::kBroadcast: name = SO_BROADCAST; break;
    case SocketOption::kReuseAddress: name = SO_REUSEADDR; break;
    case SocketOption::kTimeToLive: level = IPPROTO_IP, name = IP_TTL; break;
    case SocketOption::kMulticastTimeToLive: level = IPPROTO_IP, name = IP_MULTICAST_TTL, data = &byte, length = 1; break;
    case SocketOption::kMulticastLoop: level = IPPROTO_IP, name = IP_MULTICAST_LOOP, data = &byte, length = 1; break;
    case SocketOption::kMulticastInterface: {
      // The value is an IPv4 interface address in network order.
      static thread_local in_addr address;
      std::memcpy(&address, &value, 4);
      level = IPPROTO_IP, name = IP_MULTICAST_IF, data = &address, length = sizeof address;
      break;
    }
    case SocketOption::kIpv6UnicastHops: level = IPPROTO_IPV6, name = IPV6_UNICAST_HOPS; break;
    case SocketOption::kIpv6MulticastHops: level = IPPROTO_IPV6, name = IPV6_MULTICAST_HOPS; break;
    case SocketOption::kIpv6MulticastLoop: level = IPPROTO_IPV6, name = IPV6_MULTICAST_LOOP; break;
    case SocketOption::kIpv6MulticastInterface: level = IPPROTO_IPV6, name = IPV6_MULTICAST_IF; break;
    case SocketOption::kIpv6Only: level = IPPROTO_IPV6, name = IPV6_V6ONLY; break;
  }
  return ::setsockopt(socket.fd(), level, name, data, length) == 0 || Fail(errno);
}

bool JoinMulticastGroup(Socket& socket, const Endpoint& group, const Endpoint& interfaceAddress, bool join) {
  ip_mreq request{};
  std::memcpy(&request.imr_multiaddr, group.address.data(), 4);
  std::memcpy(&request.imr_interface, interfaceAddress.address.data(), 4);
  const int name = join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
  return ::setsockopt(socket.fd(), IPPROTO_IP, name, &request, sizeof request) == 0 || Fail(errno);
}

bool JoinMulticastGroup6(Socket& socket, const Endpoint& group, std::uint32_t interfaceIndex, bool join) {
  ipv6_mreq request{};
  std::memcpy(&request.ipv6mr_multiaddr, group.address.data(), 16);
  request.ipv6mr_interface = interfaceIndex;
  const int name = join ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP;
  return ::setsockopt(socket.fd(), IPPROTO_IPV6, name, &request, sizeof request) == 0 || Fail(errno);
}

bool WaitReadable(Socket& socket, DWORD machineMs) {
  if (machineMs == 0) {
    pollfd p{socket.fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
  return WaitFor(socket.fd(), POLLIN, machineMs);
}

bool WaitReadableUnless(Socket& socket, int cancel) {
  for (;;) {
    pollfd p[2] = {{socket.fd(), POLLIN, 0}, {cancel, POLLIN, 0}};
    const int n = ::poll(p, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (p[1].revents) return false;
    return true;
  }
}

long ReceiveScattered(Socket& socket, std::span<const std::span<std::uint8_t>> buffers, Endpoint* from, bool* truncated) {
  std::vector<iovec> pieces;
  for (const auto& b : buffers) pieces.push_back({b.data(), b.size()});
  sockaddr_storage a{};
  msghdr message{};
  message.msg_name = &a;
  message.msg_namelen = sizeof a;
  message.msg_iov = pieces.data();
  message.msg_iovlen = pieces.size();
  ssize_t n;
  while ((n = ::recvmsg(socket.fd(), &message, MSG_DONTWAIT)) < 0 && errno == EINTR) {
  }
  if (n < 0) return Fail(errno), -1;
  *truncated = message.msg_flags & MSG_TRUNC;
  if (from && message.msg_namelen) *from = FromHostAddress(reinterpret_cast<sockaddr*>(&a));
  return static_cast<long>(n);
}

int ResolveAddress(const char* host, const char* service, const ResolveHints& hints, std::vector<ResolvedAddress>* out) {
  addrinfo request{};
  request.ai_family = HostFamily(hints.family);
  request.ai_socktype = hints.socketType;
  request.ai_protocol = hints.protocol;
  request.ai_flags = (hints.passive ? AI_PASSIVE : 0) | (hints.canonicalName ? AI_CANONNAME : 0) |
                     (hints.numericHost ? AI_NUMERICHOST : 0) | (hints.numericService ? AI_NUMERICSERV : 0) |
                     (hints.addressConfig ? AI_ADDRCONFIG : 0);
  addrinfo* result = nullptr;
  const int error = ::getaddrinfo(host, service, &request, &result);
  switch (error) {
    case 0: break;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_MEMORY: return WSA_NOT_ENOUGH_MEMORY;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
    case EAI_BADFLAGS: return WSAEINVAL;
    case EAI_NODATA: return WSANO_DATA;
    default: return WSANO_RECOVERY;
  }
  for (const addrinfo* a = result; a; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    ResolvedAddress r;
    r.socketType = a->ai_socktype;
    r.protocol = a->ai_protocol;
    r.endpoint = FromHostAddress(a->ai_addr);
    if (a->ai_canonname) r.canonicalName = a->ai_canonname;
    out->push_back(std::move(r));
  }
  ::freeaddrinfo(result);
  return 0;
}

bool FamilySupported(Family family) {
  const int fd = ::socket(HostFamily(family), SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int WsaErrorFromErrno(int error) {
  switch (error) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

}  // namespace korla::net
