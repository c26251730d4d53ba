// The scanner's records of one wireless adapter and one network it sees, and
// the walks over the NDIS_WLAN_BSSID lists that WZC and NDIS hand back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/win32.h"

namespace aerobind {

struct WifiAdapterRecord {
  WCHAR name[256];         // WZC and WLAN API: the braced interface GUID; NDIS: the device name after "\DEVICE\"
  WCHAR description[256];
};
static_assert(sizeof(WifiAdapterRecord) == 1024);

struct WifiNetworkRecord {
  unsigned char ssid[256];  // the SSID's bytes (at most 32), NUL-terminated
  std::int32_t rssi;        // dBm
  std::uint8_t mac[6];      // BSSID; zero from the WLAN API
  std::uint8_t reserved[2];
  std::int32_t securityType;  // 0 none, 1 WEP, 3 WPA/WPA2
};
static_assert(sizeof(WifiNetworkRecord) == 272 && offsetof(WifiNetworkRecord, securityType) == 268);

inline constexpr int kSecurityNone = 0;
inline constexpr int kSecurityWep = 1;
inline constexpr int kSecurityWpa = 3;

// The smallest NDIS_WLAN_BSSID entry the walks accept.
inline constexpr std::uint32_t kMinBssidEntry = 64;

// A WZC BSSID list: the number of entries, then from byte 8 per entry a length
// word and an NDIS_WLAN_BSSID; each next length word lies `length` bytes on.
// False when an entry is shorter than 64 bytes or reaches beyond the data.
bool WalkWzcBssidList(std::span<const BYTE> data, std::vector<WifiNetworkRecord>& networks);
// An NDIS_802_11_BSSID_LIST: the number of items, then the entries; the walk
// stops at an entry shorter than 64 bytes or reaching beyond the bytes.
void WalkNdisBssidList(std::span<const BYTE> data, std::vector<WifiNetworkRecord>& networks);

// A record with the SSID's bytes, at most 32 of them.
WifiNetworkRecord NetworkRecord(std::span<const BYTE> ssid, std::int32_t rssi, int securityType);

}  // namespace aerobind
