// Name resolution: getaddrinfo, freeaddrinfo and gethostbyname.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
  char local[256] = {};
  if (!name || !*name) {
    ::gethostname(local, sizeof local - 1);
    name = local;
  }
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
