// The machine's wireless world: the adapters and networks that the WLAN API,
// WZC and NDISUIO stand-ins report, kept in <machine>/wireless.ini:
//
//   [services]           wzc=no, wlan=no or ndisuio=no make that back end absent;
//                        wzcLayout=shifted gives WZC's entries their other layout
//   [adapter <n>]        guid={...}, description=...
//   [network <n>]        adapter=<adapter n>, ssid=..., bssid=00:11:22:33:44:55,
//                        rssi=-60, security=none|wep|wpa, profiles=Home;Office,
//                        connected=yes
//
// Without the file every back end is present and there is no adapter.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::devices {

enum class WirelessSecurity { kNone, kWep, kWpa };

struct WirelessAdapter {
  GUID guid{};
  std::u16string description;
};

struct WirelessNetwork {
  std::size_t adapter = 0;  // index into the adapters
  std::string ssid;         // raw bytes, at most 32
  std::array<BYTE, 6> bssid{};
  int rssi = -60;           // dBm
  WirelessSecurity security = WirelessSecurity::kNone;
  std::vector<std::u16string> profiles;  // saved profiles of this network
  bool connected = false;
};

struct WirelessSettings {
  bool wzc = true;
  bool wlan = true;
  bool ndisuio = true;
  bool wzcShiftedLayout = false;  // the BSSID list of WZC entries at kShiftedBssidListOffset
  std::vector<WirelessAdapter> adapters;
  std::vector<WirelessNetwork> networks;
};

// What the file may list; adapters, networks and profiles past these are
// left out, longer descriptions and profile names cut, and a signal strength
// kept within [kWeakestRssi, 0].
inline constexpr std::size_t kMaxWirelessAdapters = 32;
inline constexpr std::size_t kMaxWirelessNetworks = 256;
inline constexpr std::size_t kMaxNetworkProfiles = 32;
inline constexpr std::size_t kMaxWirelessName = 255;  // UTF-16 units of a description or profile name
inline constexpr int kWeakestRssi = -200;

KORLA_EXPORT WirelessSettings ReadWirelessSettings();
// The settings the text of wireless.ini gives.
KORLA_EXPORT WirelessSettings ParseWirelessSettings(std::string_view text);
KORLA_EXPORT bool WriteWirelessSettings(const WirelessSettings& settings);

// NDISUIO's name of an adapter: "\DEVICE\{GUID}".
std::u16string NdisDeviceName(const WirelessAdapter& adapter);
// The adapter with this GUID.
const WirelessAdapter* FindAdapter(const WirelessSettings& settings, const GUID& guid);

}  // namespace korla::devices
