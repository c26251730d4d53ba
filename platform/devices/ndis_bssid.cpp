/*
 * Builds one fixed-size NDIS_WLAN_BSSID record in a zero-filled string, writing each field at its
 * byte offset, so every field not written stays zero. NdisPrivacy turns a security kind into the
 * privacy word the record carries.
 */
#include "platform/devices/ndis_bssid.h"

#include <cstring>

namespace korla::devices {
namespace {

void Put32(std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace

std::string NdisBssid(const WirelessNetwork& network, ULONG privacy) {
  std::string entry(kNdisBssidSize, '\0');
  Put32(entry, 0, kNdisBssidSize);
  std::memcpy(entry.data() + 4, network.bssid.data(), 6);
  // An SSID longer than 32 bytes is cut to 32, the size of the SSID field.
  const std::size_t ssidLength = std::min<std::size_t>(network.ssid.size(), 32);
  Put32(entry, 12, static_cast<std::uint32_t>(ssidLength));
  std::memcpy(entry.data() + 16, network.ssid.data(), ssidLength);
  Put32(entry, 48, privacy);
  Put32(entry, 52, static_cast<std::uint32_t>(network.rssi));
  Put32(entry, 56, 2);   // network type in use: OFDM 2.4 GHz
  Put32(entry, 60, 32);  // configuration record length
  Put32(entry, 92, 1);   // infrastructure
  return entry;
}

ULONG NdisPrivacy(WirelessSecurity s) { return s == WirelessSecurity::kNone ? 0 : s == WirelessSecurity::kWpa ? 1 : 2; }

}  // namespace korla::devices
