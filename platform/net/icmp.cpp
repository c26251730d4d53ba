// IcmpCreateFile, Icmp6CreateFile, IcmpSendEcho(2), Icmp6SendEcho2.
#include <cstring>
#include <memory>

#include "platform/net/host_icmp.h"
#include "platform/net/icmpapi.h"
#include "platform/net/winsock_internal.h"

using namespace korla::net;

namespace {

// Windows wants room for one reply, the echoed data and an ICMP error.
constexpr DWORD kErrorRoom = 8;

class IcmpHandle : public korla::kernel::KernelObject {
 public:
  explicit IcmpHandle(Family family) : family(family) {}
  const Family family;
};

std::shared_ptr<IcmpHandle> HandleOf(HANDLE h, Family family) {
  auto object = std::dynamic_pointer_cast<IcmpHandle>(korla::kernel::LookupHandle(h));
  if (!object || object->family != family) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

IP_STATUS StatusOf(EchoStatus s) {
  switch (s) {
    case EchoStatus::kSuccess: return IP_SUCCESS;
    case EchoStatus::kTimedOut: return IP_REQ_TIMED_OUT;
    case EchoStatus::kNetUnreachable: return IP_DEST_NET_UNREACHABLE;
    case EchoStatus::kHostUnreachable: return IP_DEST_HOST_UNREACHABLE;
    case EchoStatus::kPortUnreachable: return IP_DEST_PORT_UNREACHABLE;
    case EchoStatus::kTtlExpired: return IP_TTL_EXPIRED_TRANSIT;
    default: return IP_GENERAL_FAILURE;
  }
}

// Checks the arguments every send shares; false with the last error set.
bool CheckSend(HANDLE event, PIO_APC_ROUTINE apc, LPVOID requestData, WORD requestSize, LPVOID replyBuffer, DWORD replySize,
               DWORD replyStructSize) {
  if (event || apc) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  if ((!requestData && requestSize) || !replyBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (replySize < replyStructSize + requestSize + kErrorRoom) {
    SetLastError(IP_BUF_TOO_SMALL);
    return false;
  }
  return true;
}

std::span<const std::uint8_t> Payload(LPVOID data, WORD size) {
  return {static_cast<const std::uint8_t*>(data), size};
}

// The count of replies (0 or 1) a send answers with; a failed exchange is
// 0 with its status as the last error.
DWORD Answer(const EchoResult& r, ULONG status) {
  if (r.status == EchoStatus::kSuccess) return 1;
  SetLastError(status);
  return 0;
}

}  // namespace

WINAPI_EXPORT HANDLE WINAPI IcmpCreateFile() { return korla::kernel::InsertHandle(std::make_shared<IcmpHandle>(Family::kIpv4)); }
WINAPI_EXPORT HANDLE WINAPI Icmp6CreateFile() { return korla::kernel::InsertHandle(std::make_shared<IcmpHandle>(Family::kIpv6)); }

WINAPI_EXPORT BOOL WINAPI IcmpCloseHandle(HANDLE icmpHandle) {
  if (!std::dynamic_pointer_cast<IcmpHandle>(korla::kernel::LookupHandle(icmpHandle))) return FALSE;
  return CloseHandle(icmpHandle);
}

WINAPI_EXPORT DWORD WINAPI IcmpSendEcho(HANDLE icmpHandle, IPAddr destination, LPVOID requestData, WORD requestSize,
                                        PIP_OPTION_INFORMATION requestOptions, LPVOID replyBuffer, DWORD replySize,
                                        DWORD timeout) {
  return IcmpSendEcho2(icmpHandle, nullptr, nullptr, nullptr, destination, requestData, requestSize, requestOptions,
                       replyBuffer, replySize, timeout);
}

WINAPI_EXPORT DWORD WINAPI IcmpSendEcho2(HANDLE icmpHandle, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID,
                                         IPAddr destination, LPVOID requestData, WORD requestSize,
                                         PIP_OPTION_INFORMATION requestOptions, LPVOID replyBuffer, DWORD replySize,
                                         DWORD timeout) {
  if (!HandleOf(icmpHandle, Family::kIpv4)) return 0;
  if (!CheckSend(event, apcRoutine, requestData, requestSize, replyBuffer, replySize, sizeof(ICMP_ECHO_REPLY))) return 0;
  Endpoint to;
  to.family = Family::kIpv4;
  std::memcpy(to.address.data(), &destination, 4);
  const EchoResult r = SendEcho(to, nullptr, Payload(requestData, requestSize), requestOptions ? requestOptions->Ttl : 0, timeout);

  auto* reply = static_cast<ICMP_ECHO_REPLY*>(replyBuffer);
  std::memset(reply, 0, sizeof *reply);
  reply->Status = StatusOf(r.status);
  if (r.from.family == Family::kIpv4) std::memcpy(&reply->Address, r.from.address.data(), 4);
  reply->RoundTripTime = r.roundTripMs;
  auto* data = static_cast<BYTE*>(replyBuffer) + sizeof(ICMP_ECHO_REPLY);
  const std::size_t room = replySize - sizeof(ICMP_ECHO_REPLY);
  const std::size_t size = std::min(r.data.size(), room);
  if (size) std::memcpy(data, r.data.data(), size);
  reply->DataSize = static_cast<USHORT>(size);
  reply->Data = data;
  reply->Options.Ttl = r.ttl;
  return Answer(r, reply->Status);
}

WINAPI_EXPORT DWORD WINAPI Icmp6SendEcho2(HANDLE icmpHandle, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID,
                                          sockaddr_in6* sourceAddress, sockaddr_in6* destinationAddress,
                                          LPVOID requestData, WORD requestSize, PIP_OPTION_INFORMATION requestOptions,
                                          LPVOID replyBuffer, DWORD replySize, DWORD timeout) {
  if (!HandleOf(icmpHandle, Family::kIpv6)) return 0;
  if (!CheckSend(event, apcRoutine, requestData, requestSize, replyBuffer, replySize, sizeof(ICMPV6_ECHO_REPLY))) return 0;
  const auto to = EndpointFromSockaddr(reinterpret_cast<sockaddr*>(destinationAddress), sizeof(sockaddr_in6));
  if (!to || to->family != Family::kIpv6) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<Endpoint> from;
  if (sourceAddress) from = EndpointFromSockaddr(reinterpret_cast<sockaddr*>(sourceAddress), sizeof(sockaddr_in6));
  // The unspecified source address leaves the choice to the host.
  static const std::array<std::uint8_t, 16> kUnspecified{};
  if (from && from->address == kUnspecified && from->port == 0) from.reset();
  const EchoResult r = SendEcho(*to, from ? &*from : nullptr, Payload(requestData, requestSize),
                                requestOptions ? requestOptions->Ttl : 0, timeout);

  auto* reply = static_cast<ICMPV6_ECHO_REPLY*>(replyBuffer);
  std::memset(reply, 0, sizeof *reply);
  reply->Status = StatusOf(r.status);
  std::memcpy(reply->Address.sin6_addr, r.from.address.data(), 16);
  reply->Address.sin6_scope_id = r.from.scopeId;
  reply->RoundTripTime = r.roundTripMs;
  const std::size_t room = replySize - sizeof(ICMPV6_ECHO_REPLY);
  if (!r.data.empty()) std::memcpy(reply + 1, r.data.data(), std::min(r.data.size(), room));
  return Answer(r, reply->Status);
}
