// The IP helper tables ("iphlpapi.dll") from the kernel's tables.
#pragma once

#include "platform/net/winsock.h"

using IPAddr = ULONG;
using IF_INDEX = ULONG;
using IFTYPE = ULONG;
#define ANY_SIZE 1
#define MAXLEN_PHYSADDR 8

#define MIB_IPADDR_PRIMARY 0x0001
struct MIB_IPADDRROW {
  DWORD dwAddr;
  IF_INDEX dwIndex;
  DWORD dwMask;
  DWORD dwBCastAddr;
  DWORD dwReasmSize;
  unsigned short unused1;
  unsigned short wType;
};
struct MIB_IPADDRTABLE {
  DWORD dwNumEntries;
  MIB_IPADDRROW table[ANY_SIZE];
};
using PMIB_IPADDRTABLE = MIB_IPADDRTABLE*;

#define MIB_IPNET_TYPE_OTHER 1
#define MIB_IPNET_TYPE_INVALID 2
#define MIB_IPNET_TYPE_DYNAMIC 3
#define MIB_IPNET_TYPE_STATIC 4
struct MIB_IPNETROW {
  IF_INDEX dwIndex;
  DWORD dwPhysAddrLen;
  UCHAR bPhysAddr[MAXLEN_PHYSADDR];
  DWORD dwAddr;
  DWORD dwType;
};
struct MIB_IPNETTABLE {
  DWORD dwNumEntries;
  MIB_IPNETROW table[ANY_SIZE];
};
using PMIB_IPNETTABLE = MIB_IPNETTABLE*;

#define MIB_IPROUTE_TYPE_DIRECT 3
#define MIB_IPROUTE_TYPE_INDIRECT 4
#define MIB_IPPROTO_NETMGMT 3
struct MIB_IPFORWARDROW {
  DWORD dwForwardDest;
  DWORD dwForwardMask;
  DWORD dwForwardPolicy;
  DWORD dwForwardNextHop;
  IF_INDEX dwForwardIfIndex;
  DWORD dwForwardType;
  DWORD dwForwardProto;
  DWORD dwForwardAge;
  DWORD dwForwardNextHopAS;
  DWORD dwForwardMetric1;
  DWORD dwForwardMetric2;
  DWORD dwForwardMetric3;
  DWORD dwForwardMetric4;
  DWORD dwForwardMetric5;
};
struct MIB_IPFORWARDTABLE {
  DWORD dwNumEntries;
  MIB_IPFORWARDROW table[ANY_SIZE];
};
using PMIB_IPFORWARDTABLE = MIB_IPFORWARDTABLE*;

// GetAdaptersAddresses
#define GAA_FLAG_SKIP_UNICAST 0x0001
#define GAA_FLAG_SKIP_ANYCAST 0x0002
#define GAA_FLAG_SKIP_MULTICAST 0x0004
#define GAA_FLAG_SKIP_DNS_SERVER 0x0008
#define IP_ADAPTER_IPV4_ENABLED 0x0080
#define IP_ADAPTER_IPV6_ENABLED 0x0100
#define IF_TYPE_ETHERNET_CSMACD 6
#define IF_TYPE_SOFTWARE_LOOPBACK 24
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MAX_DHCPV6_DUID_LENGTH 130

enum IF_OPER_STATUS { IfOperStatusUp = 1, IfOperStatusDown = 2 };
enum IP_PREFIX_ORIGIN { IpPrefixOriginOther = 0, IpPrefixOriginManual = 1 };
enum IP_SUFFIX_ORIGIN { IpSuffixOriginOther = 0, IpSuffixOriginManual = 1 };
enum IP_DAD_STATE { IpDadStateInvalid = 0, IpDadStatePreferred = 4 };
enum NET_IF_CONNECTION_TYPE { NET_IF_CONNECTION_DEDICATED = 1 };
enum TUNNEL_TYPE { TUNNEL_TYPE_NONE = 0 };

struct IP_ADAPTER_UNICAST_ADDRESS {
  union {
    ULONGLONG Alignment;
    struct {
      ULONG Length;
      DWORD Flags;
    } s;
  } u;
  IP_ADAPTER_UNICAST_ADDRESS* Next;
  SOCKET_ADDRESS Address;
  IP_PREFIX_ORIGIN PrefixOrigin;
  IP_SUFFIX_ORIGIN SuffixOrigin;
  IP_DAD_STATE DadState;
  ULONG ValidLifetime;
  ULONG PreferredLifetime;
  ULONG LeaseLifetime;
  UCHAR OnLinkPrefixLength;
};
using PIP_ADAPTER_UNICAST_ADDRESS = IP_ADAPTER_UNICAST_ADDRESS*;

union NET_LUID {
  ULONG64 Value;
};

// The later members are reported empty (no DHCP, DNS, WINS or gateways).
struct IP_ADAPTER_ADDRESSES {
  union {
    ULONGLONG Alignment;
    struct {
      ULONG Length;
      IF_INDEX IfIndex;
    } s;
  } u;
  IP_ADAPTER_ADDRESSES* Next;
  CHAR* AdapterName;
  PIP_ADAPTER_UNICAST_ADDRESS FirstUnicastAddress;
  void* FirstAnycastAddress;
  void* FirstMulticastAddress;
  void* FirstDnsServerAddress;
  PWCHAR DnsSuffix;
  PWCHAR Description;
  PWCHAR FriendlyName;
  BYTE PhysicalAddress[MAX_ADAPTER_ADDRESS_LENGTH];
  ULONG PhysicalAddressLength;
  ULONG Flags;
  ULONG Mtu;
  IFTYPE IfType;
  IF_OPER_STATUS OperStatus;
  IF_INDEX Ipv6IfIndex;
  ULONG ZoneIndices[16];
  void* FirstPrefix;
  ULONG64 TransmitLinkSpeed;
  ULONG64 ReceiveLinkSpeed;
  void* FirstWinsServerAddress;
  void* FirstGatewayAddress;
  ULONG Ipv4Metric;
  ULONG Ipv6Metric;
  NET_LUID Luid;
  SOCKET_ADDRESS Dhcpv4Server;
  ULONG CompartmentId;
  GUID NetworkGuid;
  NET_IF_CONNECTION_TYPE ConnectionType;
  TUNNEL_TYPE TunnelType;
  SOCKET_ADDRESS Dhcpv6Server;
  BYTE Dhcpv6ClientDuid[MAX_DHCPV6_DUID_LENGTH];
  ULONG Dhcpv6ClientDuidLength;
  ULONG Dhcpv6Iaid;
  void* FirstDnsSuffix;
};
using PIP_ADAPTER_ADDRESSES = IP_ADAPTER_ADDRESSES*;

static_assert(sizeof(MIB_IPADDRROW) == 24 && sizeof(MIB_IPADDRTABLE) == 28);
static_assert(sizeof(MIB_IPNETROW) == 24 && sizeof(MIB_IPNETTABLE) == 28);
static_assert(sizeof(MIB_IPFORWARDROW) == 56 && sizeof(MIB_IPFORWARDTABLE) == 60);
static_assert(sizeof(IP_ADAPTER_UNICAST_ADDRESS) == 64 && offsetof(IP_ADAPTER_UNICAST_ADDRESS, Address) == 16);
static_assert(offsetof(IP_ADAPTER_ADDRESSES, Flags) == 92 && offsetof(IP_ADAPTER_ADDRESSES, FirstPrefix) == 176);
static_assert(offsetof(IP_ADAPTER_ADDRESSES, Dhcpv6Server) == 280 && sizeof(IP_ADAPTER_ADDRESSES) == 448);

WINAPI_EXPORT DWORD WINAPI GetIpAddrTable(PMIB_IPADDRTABLE table, PULONG size, BOOL order);
WINAPI_EXPORT DWORD WINAPI GetIpNetTable(PMIB_IPNETTABLE table, PULONG size, BOOL order);
WINAPI_EXPORT DWORD WINAPI GetIpForwardTable(PMIB_IPFORWARDTABLE table, PULONG size, BOOL order);
WINAPI_EXPORT ULONG WINAPI GetAdaptersAddresses(ULONG family, ULONG flags, PVOID reserved, PIP_ADAPTER_ADDRESSES addresses,
                                                PULONG size);
WINAPI_EXPORT DWORD WINAPI SendARP(IPAddr destination, IPAddr source, PVOID macAddress, PULONG macAddressLength);
