/*
 * Probes printers over the network with one process-wide CNetProbe from GetNetProbe. InitNetProbe
 * releases what an earlier run held. It then loads the IP helper and icmp.dll, opens ICMP handles
 * (IPv6 only from XP SP2 on), starts Winsock and lists the local IPv4 addresses. All later calls
 * need that setup. Every IP helper and ICMP function is looked up by name through
 * GetProcFromLibraries, so a missing export gives a failure code, never a crash. PingHost sends
 * one echo, and ResolveHostName tries IPv4 and then IPv6 through getaddrinfo.
 */
#include "Nimbrel/net_probe.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace nimbrel {

namespace {

constexpr DWORD kPingTimeout = 5000;
constexpr BYTE kEchoPayload[4] = {'K', 'V', 'T', '3'};

using IcmpCreateFileFn = HANDLE(WINAPI*)();
using IcmpCloseHandleFn = BOOL(WINAPI*)(HANDLE);
using IcmpSendEcho2Fn = decltype(&IcmpSendEcho2);
using Icmp6SendEcho2Fn = decltype(&Icmp6SendEcho2);
using GetIpAddrTableFn = decltype(&GetIpAddrTable);
using GetIpForwardTableFn = decltype(&GetIpForwardTable);

// This casts a looked-up export to its typed pointer through void*. A null proc gives a null
// function, which every caller tests.
template <class Fn>
Fn Bound(FARPROC proc) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// Windows XP with service pack 2 or later.
bool IsXpSp2OrLater() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  version.dwMajorVersion = 5;
  version.dwMinorVersion = 1;
  version.wServicePackMajor = 2;
  version.wServicePackMinor = 0;
  DWORDLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMINOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR,
                            mask);
}

// Reads a table of the IP helper: asks for the size, then reads; NULL on failure.
template <class Table, class Fn>
std::unique_ptr<BYTE[]> ReadTable(Fn read) {
  ULONG size = 0;
  // A null buffer makes the function report the size it needs. Any other answer means there is no
  // table to read.
  if (read(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) return nullptr;
  auto buffer = std::make_unique<BYTE[]>(size);
  if (read(reinterpret_cast<Table*>(buffer.get()), &size, FALSE) != NO_ERROR) return nullptr;
  return buffer;
}

BYTE FirstOctet(DWORD address) { return static_cast<BYTE>(address & 0xFF); }
BYTE SecondOctet(DWORD address) { return static_cast<BYTE>((address >> 8) & 0xFF); }

// Tries scope ids 0 to 254 for a link address: the first one a socket can
// be bound to with it.
ULONG FindIpv6ScopeId(sockaddr_in6 address) {
  SOCKET s = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return 0;
  ULONG found = 0;
  // The socket is never used for traffic. A successful bind only shows that the address exists
  // with that scope. The result is 0 when no scope from 0 to 254 works or the socket cannot be
  // made.
  for (ULONG scope = 0; scope < 255; ++scope) {
    address.sin6_scope_id = scope;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      found = scope;
      break;
    }
  }
  closesocket(s);
  return found;
}

}  // namespace

CNetProbe::CNetProbe() { icmpLibrary_ = LoadLibraryW(u"icmp.dll"); }

CNetProbe::~CNetProbe() {
  Release();
  if (icmpLibrary_) FreeLibrary(icmpLibrary_);
}

FARPROC CNetProbe::GetProcFromLibraries(const char* name) const {
  // The IP helper is searched first, then icmp.dll. With no IP helper loaded nothing is found, not
  // even the ICMP exports.
  if (!ipHelper_) return nullptr;
  if (FARPROC proc = GetProcAddress(ipHelper_, name)) return proc;
  return icmpLibrary_ ? GetProcAddress(icmpLibrary_, name) : nullptr;
}

void CNetProbe::Release() {
  const auto close = Bound<IcmpCloseHandleFn>(GetProcFromLibraries("IcmpCloseHandle"));
  // Both handles are reset even when they cannot be closed, so a later InitNetProbe starts from
  // null.
  for (HANDLE* handle : {&icmp4_, &icmp6_}) {
    if (*handle && *handle != INVALID_HANDLE_VALUE && close) close(*handle);
    *handle = nullptr;
  }
  if (ipHelper_) FreeLibrary(ipHelper_);
  ipHelper_ = nullptr;
  if (socketsStarted_) WSACleanup();
  socketsStarted_ = false;
  local_.clear();
}

DWORD CNetProbe::InitNetProbe() {
  // Each entry point calls InitNetProbe on the shared probe. Releasing first closes the handles,
  // library and Winsock start of the run before.
  Release();
  ipHelper_ = LoadLibraryW(u"iphlpapi.dll");
  if (!icmpLibrary_) icmpLibrary_ = LoadLibraryW(u"icmp.dll");
  if (const auto create = Bound<IcmpCreateFileFn>(GetProcFromLibraries("IcmpCreateFile"))) icmp4_ = create();
  if (IsXpSp2OrLater())
    if (const auto create = Bound<IcmpCreateFileFn>(GetProcFromLibraries("Icmp6CreateFile"))) icmp6_ = create();
  WSADATA data;
  // Code 8 leaves local_ empty, because the addresses are read only after Winsock starts.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 8;
  socketsStarted_ = true;
  LoadLocalAddresses();
  return 0;
}

void CNetProbe::LoadLocalAddresses() {
  local_.clear();
  const auto readAddresses = Bound<GetIpAddrTableFn>(GetProcFromLibraries("GetIpAddrTable"));
  const auto readRoutes = Bound<GetIpForwardTableFn>(GetProcFromLibraries("GetIpForwardTable"));
  if (!readAddresses || !readRoutes) return;
  const auto routeBlock = ReadTable<MIB_IPFORWARDTABLE>(readRoutes);
  if (!routeBlock) return;
  const auto addressBlock = ReadTable<MIB_IPADDRTABLE>(readAddresses);
  if (!addressBlock) return;
  const auto* routes = reinterpret_cast<const MIB_IPFORWARDTABLE*>(routeBlock.get());
  const auto* addresses = reinterpret_cast<const MIB_IPADDRTABLE*>(addressBlock.get());
  // The gateway is the next hop of the first route to destination 0, the default route.
  std::optional<DWORD> gateway;
  for (DWORD i = 0; i < routes->dwNumEntries && !gateway; ++i)
    if (routes->table[i].dwForwardDest == 0) gateway = routes->table[i].dwForwardNextHop;
  for (DWORD i = 0; i < addresses->dwNumEntries && local_.size() < kMaxLocalAddresses; ++i) {
    const MIB_IPADDRROW& row = addresses->table[i];
    if (row.dwAddr == 0 || row.dwMask == 0) continue;
    const BYTE first = FirstOctet(row.dwAddr);
    // Rows are skipped for addresses 0.x, loopback 127.x and link-local 169.254.x. At most
    // kMaxLocalAddresses addresses are kept.
    if (first == 0 || first == 127 || (first == 169 && SecondOctet(row.dwAddr) == 254)) continue;
    // The gateway itself is never listed. If the gateway starts with 0 or 127, every address is
    // skipped.
    if (gateway && (FirstOctet(*gateway) == 0 || FirstOctet(*gateway) == 127 || row.dwAddr == *gateway)) continue;
    in_addr address;
    address.s_addr = row.dwAddr;
    local_.emplace_back(inet_ntoa(address));
  }
}

// The pointer stays valid only until local_ changes, which happens at the next InitNetProbe or
// Release. Past the end it is null.
const char* CNetProbe::LocalAddress(std::size_t i) const { return i < local_.size() ? local_[i].c_str() : nullptr; }

DWORD CNetProbe::PingHost(CPeerAddress& peer) {
  switch (peer.kind()) {
    case kPeerIpv4: return PingIpv4(peer);
    case kPeerIpv6: return PingIpv6(peer);
    default: return 3;
  }
}

DWORD CNetProbe::PingIpv4(CPeerAddress& peer) {
  int length = 0;
  // The socket address is only checked to exist. The echo is sent to peer.ipv4().
  if (!peer.SocketAddress(&length)) return 1;
  const auto send = Bound<IcmpSendEcho2Fn>(GetProcFromLibraries("IcmpSendEcho2"));
  if (!send || !icmp4_ || icmp4_ == INVALID_HANDLE_VALUE) return 1;
  alignas(8) std::array<BYTE, 324> reply{};
  const DWORD replies = send(icmp4_, nullptr, nullptr, nullptr, peer.ipv4(), const_cast<BYTE*>(kEchoPayload),
                             sizeof kEchoPayload, nullptr, reply.data(), reply.size(), kPingTimeout);
  const auto* echo = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
  // Success needs exactly one reply, a status of IP_SUCCESS, and a reply carrying the 4 bytes that
  // were sent.
  return replies == 1 && echo->Status == IP_SUCCESS && echo->DataSize == sizeof kEchoPayload ? 0 : 1;
}

DWORD CNetProbe::PingIpv6(CPeerAddress& peer) {
  if (!icmp6_ || icmp6_ == INVALID_HANDLE_VALUE) return 1;
  int length = 0;
  const sockaddr* address = peer.SocketAddress(&length);
  if (!address) return 1;
  sockaddr_in6 destination;
  std::memcpy(&destination, address, sizeof destination);
  // An address without a scope id, such as a link-local address typed without one, gets the first
  // scope a socket can bind it to.
  if (destination.sin6_scope_id == 0) destination.sin6_scope_id = FindIpv6ScopeId(destination);
  const auto send = Bound<Icmp6SendEcho2Fn>(GetProcFromLibraries("Icmp6SendEcho2"));
  if (!send) return 1;
  sockaddr_in6 source{};
  source.sin6_family = AF_INET6;
  IP_OPTION_INFORMATION options{};
  options.Ttl = 255;
  alignas(8) std::array<BYTE, 292> reply{};
  const DWORD replies = send(icmp6_, nullptr, nullptr, nullptr, &source, &destination, const_cast<BYTE*>(kEchoPayload),
                             sizeof kEchoPayload, &options, reply.data(), reply.size(), kPingTimeout);
  const auto* echo = reinterpret_cast<const ICMPV6_ECHO_REPLY*>(reply.data());
  // Unlike the IPv4 ping, the echoed data size is not checked.
  return replies == 1 && echo->Status == IP_SUCCESS ? 0 : 1;
}

DWORD CNetProbe::ResolveHostName(std::string_view name, CPeerAddress* peer) {
  DWORD installed = IsAddressFamilyInstalled(AF_INET);
  // IPv4 is tried first. If it is missing or fails to resolve, IPv6 is tried. When IPv6 is
  // missing, its availability code (1 or 11) is returned.
  if (installed == 0 && ResolveHostNameFamily(name, AF_INET, peer) == 0) return 0;
  installed = IsAddressFamilyInstalled(AF_INET6);
  if (installed == 0) return ResolveHostNameFamily(name, AF_INET6, peer);
  return installed;
}

DWORD IsAddressFamilyInstalled(int family) {
  constexpr DWORD kRecords = 255;
  auto protocols = std::make_unique<WSAPROTOCOL_INFOW[]>(kRecords);
  DWORD bytes = kRecords * sizeof(WSAPROTOCOL_INFOW);
  // The buffer has room for 255 protocol records. If the system reports more, the call fails and
  // the result is 1.
  const int count = WSAEnumProtocolsW(nullptr, protocols.get(), &bytes);
  if (count == SOCKET_ERROR) return 1;
  for (int i = 0; i < count; ++i)
    if (protocols[i].iAddressFamily == family) return 0;
  return 11;
}

DWORD ResolveHostNameFamily(std::string_view name, int family, CPeerAddress* peer) {
  std::string host(name);
  if (host.empty()) {
    // The computer's own name, as the host name of the machine.
    WCHAR own[40] = {};
    DWORD size = 40;
    if (!GetComputerNameW(own, &size)) return 1;
    // Only the first 39 characters of the computer name are used. Any character outside ASCII
    // becomes '?'.
    for (DWORD i = 0; i < size && i < 39; ++i) host += static_cast<char>(own[i] < 0x80 ? own[i] : '?');
  }
  ADDRINFOA hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  PADDRINFOA result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return 1;
  DWORD outcome = 1;
  if (result->ai_addr) {
    char text[39] = {};
    DWORD length = sizeof text;
    // Only the first result is used. Its text must fit in 39 bytes, or the conversion fails and
    // the outcome stays 1.
    if (WSAAddressToStringA(result->ai_addr, static_cast<DWORD>(result->ai_addrlen), nullptr, text, &length) == 0) {
      const CPeerAddress resolved(text);
      if (resolved.valid()) peer->Assign(resolved);
      // The outcome is 0 once the text is made, even when CPeerAddress finds it invalid and *peer
      // is left unchanged.
      outcome = 0;
    }
  }
  freeaddrinfo(result);
  return outcome;
}

// A function-local static builds the probe on first use, and it lives until the process ends.
CNetProbe& GetNetProbe() {
  static CNetProbe probe;
  return probe;
}

}  // namespace nimbrel
