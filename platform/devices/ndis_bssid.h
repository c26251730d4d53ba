// NDIS_WLAN_BSSID records of the machine's networks, as WZC and NDIS list them.
#pragma once

#include <string>

#include "platform/devices/wireless_settings.h"

namespace korla::devices {

inline constexpr std::size_t kNdisBssidSize = 104;

// One 104-byte NDIS_WLAN_BSSID: Length, MAC at 4, SSID length and SSID at 12
// and 16, privacy at 48, RSSI at 52, infrastructure mode at 92.
std::string NdisBssid(const WirelessNetwork& network, ULONG privacy);
// The privacy word as NDIS writes it: 0 open, 1 WPA/WPA2, 2 WEP.
ULONG NdisPrivacy(WirelessSecurity security);

}  // namespace korla::devices
