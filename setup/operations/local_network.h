// Small network operations of the printer search: this computer's IPv4
// addresses, whether its first adapter speaks only IPv6, name resolution and
// a single ICMP echo.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/net/winsock.h"
#include "platform/win32.h"

namespace setup {

inline constexpr int kMaxLocalAddresses = 8;
inline constexpr std::size_t kAddressTextSize = 16;
using LocalAddressTable = char[kMaxLocalAddresses][kAddressTextSize];

// The first 8 entries of the sorted address table as "%d.%d.%d.%d",
// 127.0.0.1 left out; the number of slots filled (0 when the table cannot be read).
int GetLocalIpv4Addresses(LocalAddressTable table);
// Whether the first network adapter has IPv6 but not IPv4 enabled.
bool IsIpv6OnlyAdapter();

struct AddrInfoFree {
  void operator()(ADDRINFOA* info) const { freeaddrinfo(info); }
};
using AddrInfoPtr = std::unique_ptr<ADDRINFOA, AddrInfoFree>;
// The IPv4 address records of a host name or address text (service "0");
// without a host, the local wildcard address. Empty when it does not resolve.
AddrInfoPtr ResolveIpv4Address(const char* host);

// 1 when the address answers an ICMP echo within 1000 ms, else 0. The caller's
// sockets library must be version 2.2; raw sockets need administrator rights.
int PingAddress(PCWSTR address, const WSADATA* socketsInfo);

// The 40-byte echo request: type 8, the identifier and sequence number in
// network order, 32 bytes of 'E' and the Internet checksum.
void BuildEchoRequest(std::span<BYTE, 40> request, USHORT identifier, USHORT sequence);
// Whether a datagram of a raw ICMP socket (IPv4 header first) is the echo
// reply of `target` to the request with this identifier and sequence.
bool IsEchoReplyTo(std::span<const BYTE> datagram, ULONG target, USHORT identifier, USHORT sequence);
// The Internet checksum (RFC 1071) of the bytes, in network order.
USHORT InternetChecksum(std::span<const BYTE> bytes);

}  // namespace setup
