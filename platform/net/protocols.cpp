// WSAEnumProtocolsW: the TCP and UDP providers of the families the host has.
#include <cstring>
#include <vector>

#include "platform/net/host_socket.h"
#include "platform/net/winsock_internal.h"

using namespace korla::net;

namespace {

WSAPROTOCOL_INFOW Provider(int family, int type, int protocol, const char16_t* name, DWORD catalogId) {
  WSAPROTOCOL_INFOW info{};
  const bool stream = type == SOCK_STREAM;
  info.dwServiceFlags1 = XP1_IFS_HANDLES | (stream ? XP1_GUARANTEED_DELIVERY | XP1_GUARANTEED_ORDER
                                                   : XP1_CONNECTIONLESS | XP1_SUPPORT_BROADCAST | XP1_SUPPORT_MULTIPOINT);
  info.dwCatalogEntryId = catalogId;
  info.ProtocolChain.ChainLen = 1;  // a base provider
  info.iVersion = 2;
  info.iAddressFamily = family;
  info.iMaxSockAddr = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  info.iMinSockAddr = info.iMaxSockAddr;
  info.iSocketType = type;
  info.iProtocol = protocol;
  info.iNetworkByteOrder = BIGENDIAN;
  info.dwMessageSize = stream ? 0 : 65467;
  for (int i = 0; name[i] && i < WSAPROTOCOL_LEN; ++i) info.szProtocol[i] = name[i];
  return info;
}

bool Wanted(const LPINT protocols, int protocol) {
  if (!protocols) return true;
  for (const INT* p = protocols; *p; ++p)
    if (*p == protocol) return true;
  return false;
}

}  // namespace

WINAPI_EXPORT int WSAAPI WSAEnumProtocolsW(LPINT protocols, LPWSAPROTOCOL_INFOW protocolBuffer, LPDWORD bufferLength) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  if (!bufferLength) return WinsockFail(WSAEFAULT);
  std::vector<WSAPROTOCOL_INFOW> list;
  if (FamilySupported(Family::kIpv4)) {
    if (Wanted(protocols, IPPROTO_TCP)) list.push_back(Provider(AF_INET, SOCK_STREAM, IPPROTO_TCP, u"MSAFD Tcpip [TCP/IP]", 1001));
    if (Wanted(protocols, IPPROTO_UDP)) list.push_back(Provider(AF_INET, SOCK_DGRAM, IPPROTO_UDP, u"MSAFD Tcpip [UDP/IP]", 1002));
  }
  if (FamilySupported(Family::kIpv6)) {
    if (Wanted(protocols, IPPROTO_TCP)) list.push_back(Provider(AF_INET6, SOCK_STREAM, IPPROTO_TCP, u"MSAFD Tcpip [TCP/IPv6]", 1004));
    if (Wanted(protocols, IPPROTO_UDP)) list.push_back(Provider(AF_INET6, SOCK_DGRAM, IPPROTO_UDP, u"MSAFD Tcpip [UDP/IPv6]", 1005));
  }
  const DWORD needed = static_cast<DWORD>(list.size() * sizeof(WSAPROTOCOL_INFOW));
  if (!protocolBuffer || *bufferLength < needed) {
    *bufferLength = needed;
    return WinsockFail(WSAENOBUFS);
  }
  std::memcpy(protocolBuffer, list.data(), needed);
  return static_cast<int>(list.size());
}
