// Name resolution: getaddrinfo, freeaddrinfo, gethostbyname and gethostname.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/environment.h"
#include "platform/kernel/text.h"
#include "platform/net/host_interfaces.h"
#include "platform/net/host_socket.h"
#include "platform/net/winsock_internal.h"

using namespace korla::net;

namespace {

// One result record with its address and canonical name in the same block,
// so freeaddrinfo frees one block per record.
addrinfo* NewRecord(const ResolvedAddress& r, int family) {
  sockaddr_storage storage;
  const int length = SockaddrFromEndpoint(r.endpoint, &storage);
  const std::size_t nameSize = r.canonicalName.empty() ? 0 : r.canonicalName.size() + 1;
  auto* block = static_cast<char*>(std::calloc(1, sizeof(addrinfo) + sizeof(sockaddr_storage) + nameSize));
  if (!block) return nullptr;
  auto* info = reinterpret_cast<addrinfo*>(block);
  info->ai_family = family;
  info->ai_socktype = r.socketType;
  info->ai_protocol = r.protocol;
  info->ai_addrlen = static_cast<SIZE_T>(length);
  info->ai_addr = reinterpret_cast<sockaddr*>(block + sizeof(addrinfo));
  std::memcpy(info->ai_addr, &storage, static_cast<std::size_t>(length));
  if (nameSize) {
    info->ai_canonname = block + sizeof(addrinfo) + sizeof(sockaddr_storage);
    std::memcpy(info->ai_canonname, r.canonicalName.c_str(), nameSize);
  }
  return info;
}

std::string MachineName() { return korla::text::Utf16ToUtf8(korla::kernel::kComputerName); }

bool IsMachineName(const char* name) {
  return !name || !*name || korla::text::EqualsNoCase(korla::text::Utf8ToUtf16(name), korla::kernel::kComputerName);
}

// The machine's IPv4 addresses: those of its interfaces that are up and not
// loopback, else the loopback address.
std::vector<in_addr> MachineAddresses() {
  std::vector<in_addr> addresses;
  for (const auto& i : ReadInterfaces()) {
    if (!i.up || i.loopback) continue;
    for (const auto& a : i.addresses) {
      if (a.address.family != Family::kIpv4) continue;
      in_addr address;
      std::memcpy(&address, a.address.address.data(), 4);
      addresses.push_back(address);
    }
  }
  if (addresses.empty()) {
    const ULONG loopback = htonl(INADDR_LOOPBACK);
    in_addr address;
    std::memcpy(&address, &loopback, 4);
    addresses.push_back(address);
  }
  return addresses;
}

}  // namespace

WINAPI_EXPORT INT WSAAPI getaddrinfo(PCSTR nodeName, PCSTR serviceName, const ADDRINFOA* hints, PADDRINFOA* result) {
  if (!result) {
    WinsockFail(WSAEINVAL);
    return WSAEINVAL;
  }
  *result = nullptr;
  if (!WinsockStarted()) return WSANOTINITIALISED;
  if (!nodeName && !serviceName) {
    WinsockFail(WSAHOST_NOT_FOUND);
    return WSAHOST_NOT_FOUND;
  }
  ResolveHints h;
  if (hints) {
    if (hints->ai_family != AF_UNSPEC && hints->ai_family != AF_INET && hints->ai_family != AF_INET6) {
      WinsockFail(WSAEAFNOSUPPORT);
      return WSAEAFNOSUPPORT;
    }
    h.family = hints->ai_family == AF_INET ? Family::kIpv4 : hints->ai_family == AF_INET6 ? Family::kIpv6 : Family::kUnspecified;
    h.socketType = hints->ai_socktype;
    h.protocol = hints->ai_protocol;
    h.passive = hints->ai_flags & AI_PASSIVE;
    h.canonicalName = hints->ai_flags & AI_CANONNAME;
    h.numericHost = hints->ai_flags & AI_NUMERICHOST;
    h.numericService = hints->ai_flags & AI_NUMERICSERV;
    h.addressConfig = hints->ai_flags & AI_ADDRCONFIG;
  }
  std::vector<ResolvedAddress> found;
  if (const int error = ResolveAddress(nodeName, serviceName, h, &found)) {
    WinsockFail(error);
    return error;
  }
  addrinfo** tail = result;
  for (const auto& r : found) {
    addrinfo* record = NewRecord(r, r.endpoint.family == Family::kIpv4 ? AF_INET : AF_INET6);
    if (!record) {
      freeaddrinfo(*result);
      *result = nullptr;
      WinsockFail(WSA_NOT_ENOUGH_MEMORY);
      return WSA_NOT_ENOUGH_MEMORY;
    }
    *tail = record;
    tail = &record->ai_next;
  }
  return 0;
}

WINAPI_EXPORT void WSAAPI freeaddrinfo(PADDRINFOA info) {
  while (info) {
    addrinfo* next = info->ai_next;
    std::free(info);
    info = next;
  }
}

WINAPI_EXPORT hostent* WSAAPI gethostbyname(const char* name) {
  // One result per thread, valid until the thread's next call, as on Windows.
  struct Result {
    hostent entry{};
    std::string name;
    std::vector<in_addr> addresses;
    std::vector<char*> addressList;
    char* aliases[1] = {nullptr};
  };
  static thread_local Result result;
  if (!WinsockStarted()) return nullptr;
  if (IsMachineName(name)) {
    result.name = MachineName();
    result.addresses = MachineAddresses();
  } else {
    ResolveHints hints;
    hints.family = Family::kIpv4;
    hints.socketType = SOCK_STREAM;
    hints.canonicalName = true;
    std::vector<ResolvedAddress> found;
    if (const int error = ResolveAddress(name, nullptr, hints, &found); error || found.empty()) {
      WinsockFail(error ? error : WSANO_DATA);
      return nullptr;
    }
    result.name = found.front().canonicalName.empty() ? name : found.front().canonicalName;
    result.addresses.clear();
    for (const auto& r : found) {
      in_addr a;
      std::memcpy(&a, r.endpoint.address.data(), 4);
      result.addresses.push_back(a);
    }
  }
  result.addressList.clear();
  for (auto& a : result.addresses) result.addressList.push_back(reinterpret_cast<char*>(&a));
  result.addressList.push_back(nullptr);
  result.entry.h_name = result.name.data();
  result.entry.h_aliases = result.aliases;
  result.entry.h_addrtype = AF_INET;
  result.entry.h_length = 4;
  result.entry.h_addr_list = result.addressList.data();
  return &result.entry;
}

WINAPI_EXPORT int WSAAPI gethostname(char* name, std::size_t length) noexcept {
  if (!WinsockStarted()) return SOCKET_ERROR;
  const std::string machineName = MachineName();
  char* const out = name;  // the C library's declaration claims it non-null; a Windows caller may pass null
  if (!out || machineName.size() + 1 > length) {
    WinsockFail(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::memcpy(out, machineName.c_str(), machineName.size() + 1);
  return 0;
}
