#include "Aerobind/wifi_records.h"

#include <algorithm>
#include <cstring>

namespace aerobind {
namespace {

constexpr std::size_t kMaxSsid = 32;

std::uint32_t Word(const BYTE* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// NDIS's privacy word: 0 open, 1 WPA/WPA2, anything else WEP. The wireless
// configuration service hands back the same NDIS_WLAN_BSSID entries that the
// protocol driver does, so its lists are read with the same meaning: reading
// 0 as WEP and 1 as open would show every open network as one that needs a
// key, and send no key to the printer for a network that needs one.
int SecurityOfPrivacy(std::uint32_t privacy) { return privacy == 0 ? kSecurityNone : privacy == 1 ? kSecurityWpa : kSecurityWep; }

// The fields of an NDIS_WLAN_BSSID of at least 56 bytes: MAC at 4, SSID length
// and SSID at 12 and 16, privacy at 48, RSSI at 52.
WifiNetworkRecord FromBssid(const BYTE* entry) {
  const std::size_t ssidLength = std::min<std::size_t>(Word(entry + 12), kMaxSsid);
  WifiNetworkRecord record = NetworkRecord({entry + 16, ssidLength}, static_cast<std::int32_t>(Word(entry + 52)),
                                           SecurityOfPrivacy(Word(entry + 48)));
  std::memcpy(record.mac, entry + 4, sizeof record.mac);
  return record;
}

}  // namespace

WifiNetworkRecord NetworkRecord(std::span<const BYTE> ssid, std::int32_t rssi, int securityType) {
  WifiNetworkRecord record{};
  std::memcpy(record.ssid, ssid.data(), std::min(ssid.size(), kMaxSsid));
  record.rssi = rssi;
  record.securityType = securityType;
  return record;
}

bool WalkWzcBssidList(std::span<const BYTE> data, std::vector<WifiNetworkRecord>& networks) {
  if (data.size() < 4) return false;
  const std::uint32_t count = Word(data.data());
  std::size_t at = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + 4 > data.size()) return false;
    const std::uint32_t length = Word(data.data() + at);
    if (length < kMinBssidEntry || length > data.size() - at) return false;
    networks.push_back(FromBssid(data.data() + at + 4));
    at += length;
  }
  return true;
}

void WalkNdisBssidList(std::span<const BYTE> data, std::vector<WifiNetworkRecord>& networks) {
  if (data.size() < 4) return;
  const std::uint32_t count = Word(data.data());
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < count && at + 4 <= data.size(); ++i) {
    const std::uint32_t length = Word(data.data() + at);
    if (length < kMinBssidEntry || length > data.size() - at) return;
    networks.push_back(FromBssid(data.data() + at));
    at += length;
  }
}

}  // namespace aerobind
