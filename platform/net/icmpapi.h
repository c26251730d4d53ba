// ICMP echo ("icmp.dll" / "iphlpapi.dll") over the host's ICMP sockets.
#pragma once

#include "platform/net/iphlpapi.h"

#define IP_SUCCESS 0
#define IP_STATUS_BASE 11000
#define IP_BUF_TOO_SMALL 11001
#define IP_DEST_NET_UNREACHABLE 11002
#define IP_DEST_HOST_UNREACHABLE 11003
#define IP_DEST_PORT_UNREACHABLE 11005
#define IP_REQ_TIMED_OUT 11010
#define IP_BAD_REQ 11011
#define IP_TTL_EXPIRED_TRANSIT 11013
#define IP_GENERAL_FAILURE 11050
using IP_STATUS = ULONG;

struct IP_OPTION_INFORMATION {
  UCHAR Ttl;
  UCHAR Tos;
  UCHAR Flags;
  UCHAR OptionsSize;
  UCHAR* OptionsData;
};
using PIP_OPTION_INFORMATION = IP_OPTION_INFORMATION*;

struct ICMP_ECHO_REPLY {
  IPAddr Address;
  ULONG Status;
  ULONG RoundTripTime;
  USHORT DataSize;
  USHORT Reserved;
  PVOID Data;
  IP_OPTION_INFORMATION Options;
};
using PICMP_ECHO_REPLY = ICMP_ECHO_REPLY*;

#pragma pack(push, 1)
struct IPV6_ADDRESS_EX {
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  USHORT sin6_addr[8];
  ULONG sin6_scope_id;
};
#pragma pack(pop)

struct ICMPV6_ECHO_REPLY {
  IPV6_ADDRESS_EX Address;
  ULONG Status;
  unsigned int RoundTripTime;
};
using PICMPV6_ECHO_REPLY = ICMPV6_ECHO_REPLY*;

using PIO_APC_ROUTINE = void (*)(PVOID context, PVOID ioStatus, ULONG reserved);

static_assert(sizeof(IP_OPTION_INFORMATION) == 16 && sizeof(ICMP_ECHO_REPLY) == 40);
static_assert(sizeof(IPV6_ADDRESS_EX) == 26 && sizeof(ICMPV6_ECHO_REPLY) == 36);

WINAPI_EXPORT HANDLE WINAPI IcmpCreateFile();
WINAPI_EXPORT HANDLE WINAPI Icmp6CreateFile();
WINAPI_EXPORT BOOL WINAPI IcmpCloseHandle(HANDLE icmpHandle);
WINAPI_EXPORT DWORD WINAPI IcmpSendEcho(HANDLE icmpHandle, IPAddr destination, LPVOID requestData, WORD requestSize,
                                        PIP_OPTION_INFORMATION requestOptions, LPVOID replyBuffer, DWORD replySize,
                                        DWORD timeout);
// Only the synchronous form: event and APC routine must be null.
WINAPI_EXPORT DWORD WINAPI IcmpSendEcho2(HANDLE icmpHandle, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                                         IPAddr destination, LPVOID requestData, WORD requestSize,
                                         PIP_OPTION_INFORMATION requestOptions, LPVOID replyBuffer, DWORD replySize,
                                         DWORD timeout);
WINAPI_EXPORT DWORD WINAPI Icmp6SendEcho2(HANDLE icmpHandle, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                                          sockaddr_in6* sourceAddress, sockaddr_in6* destinationAddress,
                                          LPVOID requestData, WORD requestSize, PIP_OPTION_INFORMATION requestOptions,
                                          LPVOID replyBuffer, DWORD replySize, DWORD timeout);
