// The records that travel with the TCP/IP port monitors' transceive commands:
// the Standard TCP/IP port record, its delete record, and the product port
// monitor's extension record. Little-endian, UTF-16 texts NUL-terminated
// inside their fields, unused bytes zero.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/kernel/types.h"

#define PROTOCOL_RAWTCP_TYPE 1
#define PROTOCOL_LPR_TYPE 2
#define DEFAULT_RAW_PORT_NUMBER 9100

struct PORT_DATA_1 {
  WCHAR sztPortName[64];
  DWORD dwVersion;
  DWORD dwProtocol;
  DWORD cbSize;
  DWORD dwReserved;
  WCHAR sztHostAddress[49];
  WCHAR sztSNMPCommunity[33];
  DWORD dwDoubleSpool;
  WCHAR sztQueue[33];
  WCHAR sztIPAddress[16];
  BYTE Reserved[540];
  DWORD dwPortNumber;
  DWORD dwSNMPEnabled;
  DWORD dwSNMPDevIndex;
};
using PPORT_DATA_1 = PORT_DATA_1*;

struct DELETE_PORT_DATA_1 {
  WCHAR psztPortName[64];
  BYTE Reserved[98];
  DWORD dwVersion;
  DWORD dwReserved;
};

// The product port monitor's extension of a port: the full (IPv6-capable)
// address and the printer's hardware address.
struct PORT_DATA_EXT {
  WCHAR sztPortName[64];
  DWORD dwVersion;
  DWORD cbSize;
  WCHAR sztAddress[128];
  DWORD dwIsIPv6;
  WCHAR sztMACAddress[13];
};

static_assert(sizeof(PORT_DATA_1) == 964);
static_assert(offsetof(PORT_DATA_1, dwVersion) == 128 && offsetof(PORT_DATA_1, cbSize) == 136);
static_assert(offsetof(PORT_DATA_1, sztHostAddress) == 144 && offsetof(PORT_DATA_1, sztSNMPCommunity) == 242);
static_assert(offsetof(PORT_DATA_1, dwDoubleSpool) == 308 && offsetof(PORT_DATA_1, sztQueue) == 312);
static_assert(offsetof(PORT_DATA_1, sztIPAddress) == 378 && offsetof(PORT_DATA_1, Reserved) == 410);
static_assert(offsetof(PORT_DATA_1, dwPortNumber) == 952 && offsetof(PORT_DATA_1, dwSNMPDevIndex) == 960);
static_assert(sizeof(DELETE_PORT_DATA_1) == 236 && offsetof(DELETE_PORT_DATA_1, dwVersion) == 228);
static_assert(sizeof(PORT_DATA_EXT) == 424);
static_assert(offsetof(PORT_DATA_EXT, cbSize) == 132 && offsetof(PORT_DATA_EXT, sztAddress) == 136);
static_assert(offsetof(PORT_DATA_EXT, dwIsIPv6) == 392 && offsetof(PORT_DATA_EXT, sztMACAddress) == 396);

namespace korla::spooler {

// The file name under which setup registers the product's TCP/IP port monitor
// (AddMonitorW); a monitor added with it answers the port commands here.
inline constexpr std::u16string_view kProductPortMonitorDll = u"KVT30tcp.dll";
// Its user-interface DLL, which the spooler loads for the port dialogs.
inline constexpr std::u16string_view kProductPortMonitorUiDll = u"Nimbrel.dll";

}  // namespace korla::spooler
