// Windows Sockets 2 over Linux sockets.
//
// The functions whose names Linux also uses (socket, bind, send, ...) link
// under their own symbol names, so they never stand in for the C library's
// functions in a process that also uses Linux sockets (Net-SNMP does).
// A file that includes this header must not include the Linux socket headers.
#pragma once

#include <cstddef>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/types.h"
#include "platform/net/wsa_errors.h"

#define WSAAPI
#define KORLA_WS2_SYMBOL(name) __asm__("korla_ws2_" #name)

using SOCKET = UINT_PTR;
using ADDRESS_FAMILY = USHORT;
#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_INET AF_INET
#define PF_INET6 AF_INET6
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41
#define IPPROTO_ICMPV6 58

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define IP_TTL 4
#define IP_MULTICAST_IF 9
#define IP_MULTICAST_TTL 10
#define IP_MULTICAST_LOOP 11
#define IP_ADD_MEMBERSHIP 12
#define IP_DROP_MEMBERSHIP 13
#define IPV6_UNICAST_HOPS 4
#define IPV6_MULTICAST_IF 9
#define IPV6_MULTICAST_HOPS 10
#define IPV6_MULTICAST_LOOP 11
#define IPV6_ADD_MEMBERSHIP 12
#define IPV6_DROP_MEMBERSHIP 13
#define IPV6_JOIN_GROUP IPV6_ADD_MEMBERSHIP
#define IPV6_LEAVE_GROUP IPV6_DROP_MEMBERSHIP
#define IPV6_V6ONLY 27

#define MSG_OOB 0x1
#define MSG_PEEK 0x2

#define AI_PASSIVE 0x01
#define AI_CANONNAME 0x02
#define AI_NUMERICHOST 0x04
#define AI_NUMERICSERV 0x08
#define AI_ADDRCONFIG 0x0400

#define INADDR_ANY 0x00000000u
#define INADDR_LOOPBACK 0x7f000001u
#define INADDR_BROADCAST 0xffffffffu
#define INADDR_NONE 0xffffffffu

union in_addr_parts {
  struct {
    UCHAR s_b1, s_b2, s_b3, s_b4;
  } S_un_b;
  struct {
    USHORT s_w1, s_w2;
  } S_un_w;
  ULONG S_addr;
};

struct in_addr {
  union {
    in_addr_parts S_un;
    ULONG s_addr;
  };
};
using IN_ADDR = in_addr;

union in6_addr_parts {
  UCHAR Byte[16];
  USHORT Word[8];
};

struct in6_addr {
  union {
    in6_addr_parts u;
    UCHAR s6_addr[16];
  };
};
using IN6_ADDR = in6_addr;

struct sockaddr {
  ADDRESS_FAMILY sa_family;
  CHAR sa_data[14];
};
using SOCKADDR = sockaddr;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;

struct sockaddr_in {
  ADDRESS_FAMILY sin_family;
  USHORT sin_port;
  in_addr sin_addr;
  CHAR sin_zero[8];
};
using SOCKADDR_IN = sockaddr_in;

struct sockaddr_in6 {
  ADDRESS_FAMILY sin6_family;
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  in6_addr sin6_addr;
  ULONG sin6_scope_id;
};
using SOCKADDR_IN6 = sockaddr_in6;
using PSOCKADDR_IN6 = sockaddr_in6*;

struct sockaddr_storage {
  ADDRESS_FAMILY ss_family;
  CHAR ss_pad1[6];
  LONGLONG ss_align;
  CHAR ss_pad2[112];
};
using SOCKADDR_STORAGE = sockaddr_storage;

struct SOCKET_ADDRESS {
  LPSOCKADDR lpSockaddr;
  INT iSockaddrLength;
};

struct ip_mreq {
  in_addr imr_multiaddr;
  in_addr imr_interface;
};
struct ipv6_mreq {
  in6_addr ipv6mr_multiaddr;
  ULONG ipv6mr_interface;
};

struct addrinfo {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  SIZE_T ai_addrlen;
  char* ai_canonname;
  sockaddr* ai_addr;
  addrinfo* ai_next;
};
using ADDRINFOA = addrinfo;
using PADDRINFOA = addrinfo*;

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

#define MAX_PROTOCOL_CHAIN 7
#define WSAPROTOCOL_LEN 255
struct WSAPROTOCOLCHAIN {
  int ChainLen;
  DWORD ChainEntries[MAX_PROTOCOL_CHAIN];
};
struct WSAPROTOCOL_INFOW {
  DWORD dwServiceFlags1;
  DWORD dwServiceFlags2;
  DWORD dwServiceFlags3;
  DWORD dwServiceFlags4;
  DWORD dwProviderFlags;
  GUID ProviderId;
  DWORD dwCatalogEntryId;
  WSAPROTOCOLCHAIN ProtocolChain;
  int iVersion;
  int iAddressFamily;
  int iMaxSockAddr;
  int iMinSockAddr;
  int iSocketType;
  int iProtocol;
  int iProtocolMaxOffset;
  int iNetworkByteOrder;
  int iSecurityScheme;
  DWORD dwMessageSize;
  DWORD dwProviderReserved;
  WCHAR szProtocol[WSAPROTOCOL_LEN + 1];
};
using LPWSAPROTOCOL_INFOW = WSAPROTOCOL_INFOW*;
struct WSAPROTOCOL_INFOA;  // only passed through as null
using LPWSAPROTOCOL_INFOA = WSAPROTOCOL_INFOA*;
#define XP1_CONNECTIONLESS 0x00000002
#define XP1_GUARANTEED_DELIVERY 0x00000002
#define XP1_GUARANTEED_ORDER 0x00000004
#define XP1_SUPPORT_BROADCAST 0x00000200
#define XP1_SUPPORT_MULTIPOINT 0x00000400
#define XP1_IFS_HANDLES 0x00020000
#define BIGENDIAN 0x0000

static_assert(sizeof(in_addr) == 4 && sizeof(in6_addr) == 16);
static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16 && sizeof(sockaddr_in6) == 28);
static_assert(offsetof(sockaddr_in6, sin6_scope_id) == 24 && sizeof(sockaddr_storage) == 128);
static_assert(sizeof(addrinfo) == 48 && offsetof(addrinfo, ai_canonname) == 24 && offsetof(addrinfo, ai_addr) == 32);
static_assert(sizeof(hostent) == 32 && offsetof(hostent, h_addr_list) == 24);
static_assert(sizeof(WSADATA) == 408 && offsetof(WSADATA, szDescription) == 16);
static_assert(sizeof(WSAPROTOCOL_INFOW) == 628);

inline USHORT htons(USHORT v) { return static_cast<USHORT>((v << 8) | (v >> 8)); }
inline USHORT ntohs(USHORT v) { return htons(v); }
inline ULONG htonl(ULONG v) { return __builtin_bswap32(v); }
inline ULONG ntohl(ULONG v) { return __builtin_bswap32(v); }

WINAPI_EXPORT int WSAAPI WSAStartup(WORD versionRequested, LPWSADATA data);
WINAPI_EXPORT int WSAAPI WSACleanup();
WINAPI_EXPORT int WSAAPI WSAGetLastError();
WINAPI_EXPORT void WSAAPI WSASetLastError(int error);

WINAPI_EXPORT SOCKET WSAAPI socket(int af, int type, int protocol) KORLA_WS2_SYMBOL(socket);
WINAPI_EXPORT int WSAAPI closesocket(SOCKET s);
WINAPI_EXPORT int WSAAPI bind(SOCKET s, const sockaddr* name, int namelen) KORLA_WS2_SYMBOL(bind);
WINAPI_EXPORT int WSAAPI connect(SOCKET s, const sockaddr* name, int namelen) KORLA_WS2_SYMBOL(connect);
WINAPI_EXPORT int WSAAPI send(SOCKET s, const char* buf, int len, int flags) KORLA_WS2_SYMBOL(send);
WINAPI_EXPORT int WSAAPI recv(SOCKET s, char* buf, int len, int flags) KORLA_WS2_SYMBOL(recv);
WINAPI_EXPORT int WSAAPI sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen)
    KORLA_WS2_SYMBOL(sendto);
WINAPI_EXPORT int WSAAPI recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen)
    KORLA_WS2_SYMBOL(recvfrom);
WINAPI_EXPORT int WSAAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
    KORLA_WS2_SYMBOL(setsockopt);

WINAPI_EXPORT INT WSAAPI getaddrinfo(PCSTR nodeName, PCSTR serviceName, const ADDRINFOA* hints, PADDRINFOA* result)
    KORLA_WS2_SYMBOL(getaddrinfo);
WINAPI_EXPORT void WSAAPI freeaddrinfo(PADDRINFOA info) KORLA_WS2_SYMBOL(freeaddrinfo);
// The machine's own name (nullptr or "" included) gives the machine's IPv4
// addresses, those of its interfaces that are up and not loopback (127.0.0.1
// when there is none); other names are resolved.
WINAPI_EXPORT hostent* WSAAPI gethostbyname(const char* name) KORLA_WS2_SYMBOL(gethostbyname);
// The machine's name (its computer name), not the host's. Declared as the C
// library declares its own (a size_t length, noexcept) so both headers can
// meet in one file; an int length converts.
WINAPI_EXPORT int WSAAPI gethostname(char* name, std::size_t length) noexcept KORLA_WS2_SYMBOL(gethostname);
WINAPI_EXPORT ULONG WSAAPI inet_addr(const char* cp) KORLA_WS2_SYMBOL(inet_addr);
WINAPI_EXPORT char* WSAAPI inet_ntoa(in_addr in) KORLA_WS2_SYMBOL(inet_ntoa);

WINAPI_EXPORT INT WSAAPI WSAStringToAddressA(LPSTR addressString, INT addressFamily, LPWSAPROTOCOL_INFOA protocolInfo,
                                             LPSOCKADDR address, LPINT addressLength);
WINAPI_EXPORT INT WSAAPI WSAStringToAddressW(LPWSTR addressString, INT addressFamily, LPWSAPROTOCOL_INFOW protocolInfo,
                                             LPSOCKADDR address, LPINT addressLength);
WINAPI_EXPORT INT WSAAPI WSAAddressToStringA(LPSOCKADDR address, DWORD addressLength, LPWSAPROTOCOL_INFOA protocolInfo,
                                             LPSTR addressString, LPDWORD addressStringLength);
WINAPI_EXPORT INT WSAAPI WSAAddressToStringW(LPSOCKADDR address, DWORD addressLength, LPWSAPROTOCOL_INFOW protocolInfo,
                                             LPWSTR addressString, LPDWORD addressStringLength);
WINAPI_EXPORT int WSAAPI WSAEnumProtocolsW(LPINT protocols, LPWSAPROTOCOL_INFOW protocolBuffer, LPDWORD bufferLength);

// Overlapped receipt with an event. Completion routines are not offered.
struct WSABUF {
  ULONG len;
  CHAR* buf;
};
using LPWSABUF = WSABUF*;
using WSAOVERLAPPED = OVERLAPPED;
using LPWSAOVERLAPPED = OVERLAPPED*;
using WSAEVENT = HANDLE;
using LPWSAOVERLAPPED_COMPLETION_ROUTINE = void(CALLBACK*)(DWORD error, DWORD transferred, LPWSAOVERLAPPED overlapped,
                                                           DWORD flags);
#define WSA_INVALID_EVENT (static_cast<WSAEVENT>(nullptr))
#define WSA_INFINITE INFINITE
#define WSA_WAIT_EVENT_0 WAIT_OBJECT_0
#define WSA_WAIT_TIMEOUT WAIT_TIMEOUT
#define WSA_WAIT_FAILED WAIT_FAILED
static_assert(sizeof(WSABUF) == 16);

WINAPI_EXPORT WSAEVENT WSAAPI WSACreateEvent();
WINAPI_EXPORT BOOL WSAAPI WSACloseEvent(WSAEVENT event);
WINAPI_EXPORT BOOL WSAAPI WSASetEvent(WSAEVENT event);
WINAPI_EXPORT BOOL WSAAPI WSAResetEvent(WSAEVENT event);
WINAPI_EXPORT DWORD WSAAPI WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout,
                                                   BOOL alertable);
WINAPI_EXPORT int WSAAPI WSARecvFrom(SOCKET s, LPWSABUF buffers, DWORD bufferCount, LPDWORD bytesReceived, LPDWORD flags,
                                     sockaddr* from, LPINT fromLength, LPWSAOVERLAPPED overlapped,
                                     LPWSAOVERLAPPED_COMPLETION_ROUTINE completionRoutine);
WINAPI_EXPORT BOOL WSAAPI WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED overlapped, LPDWORD transferred, BOOL wait,
                                                 LPDWORD flags);
// Cancels the calling process's pending overlapped receipts on a socket; they
// complete with WSA_OPERATION_ABORTED and leave their buffers untouched.
WINAPI_EXPORT BOOL WINAPI CancelIo(HANDLE file);
