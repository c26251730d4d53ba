/*
 * Network helpers: the machine's IPv4 addresses as text, whether the first adapter lacks IPv4,
 * resolution to IPv4, and one ICMP echo. PingAddress builds a 40-byte request with
 * BuildEchoRequest and InternetChecksum. It posts an overlapped receive on a raw socket before
 * sending, then waits one second in total and checks each datagram with IsEchoReplyTo. PingSocket
 * owns the socket, the event and the receive buffer, and releases them on every return.
 */
#include "setup/operations/local_network.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/net/iphlpapi.h"

namespace setup {

namespace {

constexpr DWORD kPingWaitMs = 1000;
constexpr int kPingTtl = 128;
constexpr std::size_t kReceiveBytes = 1024;
constexpr BYTE kEchoRequest = 8, kEchoReply = 0;

// A socket, event and pending receipt of one ping, released in the right order:
// the receipt's buffer and overlapped record outlive its cancellation.
struct PingSocket {
  SOCKET socket = INVALID_SOCKET;
  WSAEVENT event = WSA_INVALID_EVENT;
  std::vector<char> received = std::vector<char>(kReceiveBytes);
  // buffer points into received, which is built first because members initialize in declaration
  // order.
  WSABUF buffer{static_cast<ULONG>(kReceiveBytes), received.data()};
  WSAOVERLAPPED overlapped{};
  bool pending = false;
  // The receipt is cancelled while received and overlapped still exist, since members are
  // destroyed only after the destructor body.
  ~PingSocket() {
    if (pending) CancelIo(reinterpret_cast<HANDLE>(socket));
    if (socket != INVALID_SOCKET) closesocket(socket);
    if (event != WSA_INVALID_EVENT) WSACloseEvent(event);
  }
};

// Posts a receipt of one datagram; false when it neither started nor is pending.
bool PostReceive(PingSocket& ping) {
  // The record is cleared for each receipt and tied to the event PingAddress waits on. Resetting
  // the event drops the signal left by the previous receipt.
  ping.overlapped = {};
  ping.overlapped.hEvent = ping.event;
  WSAResetEvent(ping.event);
  DWORD flags = 0;
  if (WSARecvFrom(ping.socket, &ping.buffer, 1, nullptr, &flags, nullptr, nullptr, &ping.overlapped, nullptr) != 0 &&
      WSAGetLastError() != WSA_IO_PENDING)
    return false;
  ping.pending = true;
  return true;
}

std::string ToAnsi(PCWSTR text) {
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(bytes - 1));
  return out;
}

}  // namespace

int GetLocalIpv4Addresses(LocalAddressTable table) {
  ULONG size = 0;
  // The first call only reports the size needed; the buffer is at least one table whatever that
  // call gives.
  GetIpAddrTable(nullptr, &size, TRUE);
  std::vector<BYTE> buffer(std::max<ULONG>(size, sizeof(MIB_IPADDRTABLE)));
  size = static_cast<ULONG>(buffer.size());
  auto* addresses = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
  if (GetIpAddrTable(addresses, &size, TRUE) != NO_ERROR) return 0;
  int filled = 0;
  // filled never passes i, so it stays below kMaxLocalAddresses.
  for (DWORD i = 0; i < addresses->dwNumEntries && i < kMaxLocalAddresses; ++i) {
    // dwAddr is in network order, so its bytes in memory are the dotted octets in order.
    const auto* octet = reinterpret_cast<const BYTE*>(&addresses->table[i].dwAddr);
    std::snprintf(table[filled], kAddressTextSize, "%d.%d.%d.%d", octet[0], octet[1], octet[2], octet[3]);
    // A loopback text is written but not counted, so the next address overwrites that slot.
    if (std::strcmp(table[filled], "127.0.0.1") != 0) ++filled;
  }
  return filled;
}

bool IsIpv6OnlyAdapter() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 0), &data) != 0) return false;
  bool ipv6Only = false;
  ULONG size = 0;
  // Only the first adapter is checked. IPv4 enabled gives false; otherwise IPv6 enabled gives
  // true; otherwise an IfIndex of 0 gives true. A failed second query gives true, a failed size
  // query false.
  if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size) == ERROR_BUFFER_OVERFLOW) {
    std::vector<BYTE> buffer(size);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, first, &size) != NO_ERROR) ipv6Only = true;
    else if (first->Flags & IP_ADAPTER_IPV4_ENABLED) ipv6Only = false;
    else if (first->Flags & IP_ADAPTER_IPV6_ENABLED) ipv6Only = true;
    else ipv6Only = first->u.s.IfIndex == 0;
  }
  WSACleanup();
  return ipv6Only;
}

AddrInfoPtr ResolveIpv4Address(const char* host) {
  ADDRINFOA hints{};
  hints.ai_family = AF_INET;
  // A null host with AI_PASSIVE yields the wildcard address that PingAddress binds to.
  if (!host) hints.ai_flags = AI_PASSIVE;
  ADDRINFOA* result = nullptr;
  if (getaddrinfo(host, "0", &hints, &result) != 0) return nullptr;
  return AddrInfoPtr(result);
}

USHORT InternetChecksum(std::span<const BYTE> bytes) {
  ULONG sum = 0;
  // Bytes are summed as big-endian 16-bit words, with an odd last byte padded by zero: 08 00 adds
  // 0x0800.
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    sum += static_cast<ULONG>(bytes[i] << 8) | (i + 1 < bytes.size() ? bytes[i + 1] : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<USHORT>(~sum & 0xFFFF);
}

void BuildEchoRequest(std::span<BYTE, 40> request, USHORT identifier, USHORT sequence) {
  // Zeroing also clears the checksum field, which must be zero while the whole 40 bytes are
  // summed.
  std::memset(request.data(), 0, request.size());
  request[0] = kEchoRequest;
  request[4] = static_cast<BYTE>(identifier >> 8);
  request[5] = static_cast<BYTE>(identifier);
  request[6] = static_cast<BYTE>(sequence >> 8);
  request[7] = static_cast<BYTE>(sequence);
  // An 8-byte ICMP header followed by 32 payload bytes of 'E'.
  std::memset(request.data() + 8, 'E', 32);
  const USHORT checksum = InternetChecksum(request);
  request[2] = static_cast<BYTE>(checksum >> 8);
  request[3] = static_cast<BYTE>(checksum);
}

bool IsEchoReplyTo(std::span<const BYTE> datagram, ULONG target, USHORT identifier, USHORT sequence) {
  // The reply comes with its IPv4 header. Its low nibble times 4 is the header size: 0x45 gives 20
  // bytes.
  if (datagram.size() < 20 || (datagram[0] >> 4) != 4) return false;
  const std::size_t header = (datagram[0] & 0x0F) * 4u;
  if (header < 20 || datagram.size() < header + 8) return false;
  // Bytes 12..15 hold the source address, compared in network order with the target's.
  if (std::memcmp(datagram.data() + 12, &target, 4) != 0) return false;
  const BYTE* icmp = datagram.data() + header;
  // Identifier and sequence are compared in the byte order BuildEchoRequest wrote them, so replies
  // to other processes' or earlier pings do not count.
  return icmp[0] == kEchoReply && icmp[1] == 0 && icmp[4] == static_cast<BYTE>(identifier >> 8) &&
         icmp[5] == static_cast<BYTE>(identifier) && icmp[6] == static_cast<BYTE>(sequence >> 8) &&
         icmp[7] == static_cast<BYTE>(sequence);
}

int PingAddress(PCWSTR address, const WSADATA* socketsInfo) {
  if (!socketsInfo || socketsInfo->wVersion != MAKEWORD(2, 2) || !address) return 0;
  const std::string host = ToAnsi(address);
  const AddrInfoPtr target = ResolveIpv4Address(host.c_str());
  const AddrInfoPtr local = ResolveIpv4Address(nullptr);
  if (!target || !local) return 0;
  PingSocket ping;
  ping.socket = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (ping.socket == INVALID_SOCKET) return 0;
  setsockopt(ping.socket, IPPROTO_IP, IP_TTL, reinterpret_cast<const char*>(&kPingTtl), sizeof kPingTtl);
  // The low 16 bits of the process id mark this process's echoes.
  const USHORT identifier = static_cast<USHORT>(GetCurrentProcessId());
  ping.event = WSACreateEvent();
  if (ping.event == WSA_INVALID_EVENT ||
      bind(ping.socket, local->ai_addr, static_cast<int>(local->ai_addrlen)) != 0)
    return 0;
  if (!PostReceive(ping)) return 0;
  BYTE request[40];
  // The tick count's low 16 bits make the sequence differ between calls.
  const USHORT sequence = static_cast<USHORT>(GetTickCount());
  BuildEchoRequest(request, identifier, sequence);
  if (sendto(ping.socket, reinterpret_cast<const char*>(request), sizeof request, 0, target->ai_addr,
             static_cast<int>(target->ai_addrlen)) != sizeof request)
    return 0;
  const ULONG targetAddress = reinterpret_cast<const sockaddr_in*>(target->ai_addr)->sin_addr.s_addr;
  // Other ICMP traffic reaches a raw socket too: only our echo's reply counts.
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    // The wait shrinks by the time already spent, so all datagrams together get one second.
    if (elapsed >= kPingWaitMs || WaitForSingleObject(ping.event, kPingWaitMs - elapsed) != WAIT_OBJECT_0) return 0;
    DWORD bytes = 0, flags = 0;
    const BOOL done = WSAGetOverlappedResult(ping.socket, &ping.overlapped, &bytes, FALSE, &flags);
    // The receipt has finished, whether or not it succeeded, so the destructor must not cancel it.
    ping.pending = false;
    const std::span<const BYTE> datagram{reinterpret_cast<const BYTE*>(ping.received.data()),
                                         std::min<std::size_t>(bytes, ping.received.size())};
    if (done && IsEchoReplyTo(datagram, targetAddress, identifier, sequence)) return 1;
    // A datagram that does not match starts another receipt, and the loop waits out the rest of
    // the second.
    if (!PostReceive(ping)) return 0;
  }
}

}  // namespace setup
