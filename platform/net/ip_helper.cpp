// GetIpAddrTable, GetIpNetTable, GetIpForwardTable and SendARP.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/net/host_interfaces.h"
#include "platform/net/iphlpapi.h"

using namespace korla::net;

namespace {

constexpr DWORD kSendArpTimeoutMs = 3000;
constexpr DWORD kSendArpPollMs = 10;

// The Windows buffer-size protocol: with no table or too small a size, the
// size needed and ERROR_INSUFFICIENT_BUFFER.
template <class Table, class Row>
DWORD CopyTable(Table* table, PULONG size, const std::vector<Row>& rows) {
  if (!size) return ERROR_INVALID_PARAMETER;
  const ULONG needed = static_cast<ULONG>(offsetof(Table, table) + rows.size() * sizeof(Row));
  if (!table || *size < needed) {
    *size = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  table->dwNumEntries = static_cast<DWORD>(rows.size());
  if (!rows.empty()) std::memcpy(table->table, rows.data(), rows.size() * sizeof(Row));
  return NO_ERROR;
}

DWORD MaskOf(int prefixLength) { return prefixLength == 0 ? 0 : htonl(~0u << (32 - prefixLength)); }

}  // namespace

WINAPI_EXPORT DWORD WINAPI GetIpAddrTable(PMIB_IPADDRTABLE table, PULONG size, BOOL order) {
  std::vector<MIB_IPADDRROW> rows;
  for (const auto& i : ReadInterfaces()) {
    for (const auto& a : i.addresses) {
      if (a.address.family != Family::kIpv4) continue;
      MIB_IPADDRROW row{};
      std::memcpy(&row.dwAddr, a.address.address.data(), 4);
      row.dwIndex = i.index;
      row.dwMask = MaskOf(a.prefixLength);
      row.dwBCastAddr = 1;  // the low bit of the broadcast address, as Windows reports it
      row.dwReasmSize = 65535;
      row.wType = MIB_IPADDR_PRIMARY;
      rows.push_back(row);
    }
  }
  if (order) std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return ntohl(a.dwAddr) < ntohl(b.dwAddr); });
  return CopyTable(table, size, rows);
}

WINAPI_EXPORT DWORD WINAPI GetIpNetTable(PMIB_IPNETTABLE table, PULONG size, BOOL order) {
  if (!size) return ERROR_INVALID_PARAMETER;
  std::vector<MIB_IPNETROW> rows;
  for (const auto& n : ReadNeighbours()) {
    MIB_IPNETROW row{};
    row.dwIndex = n.interfaceIndex;
    row.dwPhysAddrLen = static_cast<DWORD>(std::min<std::size_t>(n.hardwareAddress.size(), MAXLEN_PHYSADDR));
    std::memcpy(row.bPhysAddr, n.hardwareAddress.data(), row.dwPhysAddrLen);
    row.dwAddr = n.address;
    row.dwType = n.permanent ? MIB_IPNET_TYPE_STATIC : n.complete ? MIB_IPNET_TYPE_DYNAMIC : MIB_IPNET_TYPE_INVALID;
    rows.push_back(row);
  }
  if (rows.empty()) return ERROR_NO_DATA;
  if (order) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.dwIndex != b.dwIndex ? a.dwIndex < b.dwIndex : ntohl(a.dwAddr) < ntohl(b.dwAddr);
    });
  }
  return CopyTable(table, size, rows);
}

WINAPI_EXPORT DWORD WINAPI GetIpForwardTable(PMIB_IPFORWARDTABLE table, PULONG size, BOOL order) {
  if (!size) return ERROR_INVALID_PARAMETER;
  std::vector<MIB_IPFORWARDROW> rows;
  for (const auto& r : ReadRoutes()) {
    MIB_IPFORWARDROW row{};
    row.dwForwardDest = r.destination;
    row.dwForwardMask = r.mask;
    row.dwForwardNextHop = r.gateway;
    row.dwForwardIfIndex = r.interfaceIndex;
    row.dwForwardType = r.gateway ? MIB_IPROUTE_TYPE_INDIRECT : MIB_IPROUTE_TYPE_DIRECT;
    row.dwForwardProto = MIB_IPPROTO_NETMGMT;
    row.dwForwardMetric1 = r.metric;
    row.dwForwardMetric2 = row.dwForwardMetric3 = row.dwForwardMetric4 = row.dwForwardMetric5 = ~0u;
    rows.push_back(row);
  }
  if (rows.empty()) return ERROR_NO_DATA;
  if (order) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return ntohl(a.dwForwardDest) < ntohl(b.dwForwardDest); });
  }
  return CopyTable(table, size, rows);
}

WINAPI_EXPORT DWORD WINAPI SendARP(IPAddr destination, IPAddr, PVOID macAddress, PULONG macAddressLength) {
  if (!macAddress || !macAddressLength || *macAddressLength == 0) return ERROR_INVALID_PARAMETER;
  const auto deadline = korla::clock::Deadline(kSendArpTimeoutMs);
  ProvokeNeighbourResolution(destination);
  for (;;) {
    for (const auto& n : ReadNeighbours()) {
      if (n.address != destination || !n.complete) continue;
      if (*macAddressLength < n.hardwareAddress.size()) {
        *macAddressLength = static_cast<ULONG>(n.hardwareAddress.size());
        return ERROR_BUFFER_OVERFLOW;
      }
      std::memcpy(macAddress, n.hardwareAddress.data(), n.hardwareAddress.size());
      *macAddressLength = static_cast<ULONG>(n.hardwareAddress.size());
      return NO_ERROR;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    korla::clock::SleepMs(kSendArpPollMs);
  }
  *macAddressLength = 0;
  return ERROR_BAD_NET_NAME;
}
