// The process's network probe: the IP helper and ICMP libraries bound at run
// time, the ICMP handles, and the computer's own IPv4 addresses; pings of a
// printer address and host-name resolution.
#pragma once

#include <string>
#include <vector>

#include "Nimbrel/peer_address.h"

namespace nimbrel {

class CNetProbe {
 public:
  static constexpr std::size_t kMaxLocalAddresses = 10;

  CNetProbe();
  ~CNetProbe();
  CNetProbe(const CNetProbe&) = delete;
  CNetProbe& operator=(const CNetProbe&) = delete;

  // Binds the libraries, opens the ICMP handles, starts Windows Sockets 2.2
  // and reads the local addresses, releasing what the last run opened.
  // 0, or 8 when Windows Sockets cannot be started.
  DWORD InitNetProbe();
  // 0 when the address answered an echo, 1 when it did not, 3 without an address.
  DWORD PingHost(CPeerAddress& peer);
  // 0 when the name resolved into `peer` (IPv4 tried first), else non-zero.
  DWORD ResolveHostName(std::string_view name, CPeerAddress* peer);

  // The i-th kept local IPv4 address as dotted text; NULL beyond the count.
  const char* LocalAddress(std::size_t i) const;
  std::size_t LocalAddressCount() const { return local_.size(); }

 private:
  void Release();
  FARPROC GetProcFromLibraries(const char* name) const;
  void LoadLocalAddresses();
  DWORD PingIpv4(CPeerAddress& peer);
  DWORD PingIpv6(CPeerAddress& peer);

  HMODULE icmpLibrary_ = nullptr;
  HMODULE ipHelper_ = nullptr;
  HANDLE icmp4_ = nullptr;
  HANDLE icmp6_ = nullptr;
  bool socketsStarted_ = false;
  std::vector<std::string> local_;
};

// The process's probe, made on first use.
CNetProbe& GetNetProbe();

// 0 when a protocol of the family is installed, 11 when none is, 1 when the
// protocols cannot be listed.
DWORD IsAddressFamilyInstalled(int family);
// Resolves a name in one family into `peer`: 0, or 1. An empty name is the
// computer's own.
DWORD ResolveHostNameFamily(std::string_view name, int family, CPeerAddress* peer);

}  // namespace nimbrel
