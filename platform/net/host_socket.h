// The host half of Windows Sockets: a socket is a kernel object around a
// Linux socket descriptor. Failures set the thread's last error to a Windows
// Sockets error number.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/net/endpoint.h"

namespace korla::net {

class Socket : public kernel::KernelObject {
 public:
  Socket(int fd, Family family, int type) : fd_(fd), family_(family), type_(type) {}
  ~Socket() override;
  int fd() const { return fd_; }
  Family family() const { return family_; }
  bool datagram() const { return type_ != 1; }  // not SOCK_STREAM
  // Receive and send time-outs in machine milliseconds; 0 waits for ever.
  std::atomic<DWORD> receiveTimeoutMs{0};
  std::atomic<DWORD> sendTimeoutMs{0};

  bool Read(void* buffer, DWORD size, DWORD* done) override;
  bool Write(const void* buffer, DWORD size, DWORD* done) override;

 private:
  int fd_;
  Family family_;
  int type_;
};

// Socket options the Windows half passes down, already told apart by level.
enum class SocketOption {
  kBroadcast,
  kReuseAddress,
  kTimeToLive,
  kMulticastTimeToLive,
  kMulticastLoop,
  kMulticastInterface,  // IPv4: an interface address
  kIpv6UnicastHops,
  kIpv6MulticastHops,
  kIpv6MulticastLoop,
  kIpv6MulticastInterface,  // an interface index
  kIpv6Only,
};

struct ReceiveFlags {
  bool peek = false;
  bool outOfBand = false;
};

std::shared_ptr<Socket> OpenSocket(Family family, int type, int protocol);
bool BindSocket(Socket& socket, const Endpoint& local);
bool ConnectSocket(Socket& socket, const Endpoint& remote);
// Bytes sent, or -1. `to` is null for a connected socket.
long SendOnSocket(Socket& socket, const void* data, std::size_t size, const Endpoint* to);
// Bytes received (0 at the end of a stream), or -1; waits at most the
// socket's receive time-out on the machine's clock (WSAETIMEDOUT).
long ReceiveOnSocket(Socket& socket, void* buffer, std::size_t size, ReceiveFlags flags, Endpoint* from);
bool SetSocketOption(Socket& socket, SocketOption option, int value);
bool JoinMulticastGroup(Socket& socket, const Endpoint& group, const Endpoint& interfaceAddress, bool join);
bool JoinMulticastGroup6(Socket& socket, const Endpoint& group, std::uint32_t interfaceIndex, bool join);
// Waits until the socket has data (or an error) for at most machineMs
// (INFINITE for ever); false on time-out.
bool WaitReadable(Socket& socket, DWORD machineMs);
// Waits until the socket has data or the descriptor `cancel` becomes
// readable; true when the socket has data.
bool WaitReadableUnless(Socket& socket, int cancel);
// Receives one datagram or stream piece into several buffers without
// waiting; bytes received or -1 (WSAEWOULDBLOCK when nothing is there).
// `truncated` tells that a datagram did not fit.
long ReceiveScattered(Socket& socket, std::span<const std::span<std::uint8_t>> buffers, Endpoint* from, bool* truncated);

struct ResolvedAddress {
  int socketType = 0;
  int protocol = 0;
  Endpoint endpoint;
  std::string canonicalName;
};

struct ResolveHints {
  Family family = Family::kUnspecified;
  int socketType = 0;
  int protocol = 0;
  bool passive = false;
  bool canonicalName = false;
  bool numericHost = false;
  bool numericService = false;
  bool addressConfig = false;
};

// getaddrinfo on the host; returns 0 or a Windows Sockets error number.
int ResolveAddress(const char* host, const char* service, const ResolveHints& hints, std::vector<ResolvedAddress>* out);
// Whether the host can make sockets of a family at all.
bool FamilySupported(Family family);

// The Windows Sockets error number of a Linux errno value.
int WsaErrorFromErrno(int error);

}  // namespace korla::net
