// The WLAN API stand-in: client handles, interfaces, available networks and BSS lists.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/devices/wireless.h"
#include "platform/devices/wireless_settings.h"

using namespace korla::devices;

namespace {

struct Clients {
  std::mutex mutex;
  std::set<HANDLE> open;
  std::uintptr_t next = 0x5100;
};
Clients& clients() {
  static auto* c = new Clients;
  return *c;
}

bool IsClient(HANDLE client) {
  auto& c = clients();
  std::lock_guard lock(c.mutex);
  return c.open.count(client) != 0;
}

// Zeroed memory that WlanFreeMemory releases.
template <class T>
T* Allocate(std::size_t bytes) {
  return static_cast<T*>(std::calloc(1, bytes));
}

ULONG SignalQuality(int rssi) { return static_cast<ULONG>(std::clamp((rssi + 100) * 2, 0, 100)); }

DOT11_SSID Ssid(const WirelessNetwork& n) {
  DOT11_SSID ssid{};
  ssid.uSSIDLength = static_cast<ULONG>(std::min<std::size_t>(n.ssid.size(), DOT11_SSID_MAX_LENGTH));
  std::memcpy(ssid.ucSSID, n.ssid.data(), ssid.uSSIDLength);
  return ssid;
}

void FillNetwork(WLAN_AVAILABLE_NETWORK& out, const WirelessNetwork& n, const std::u16string& profile) {
  std::memcpy(out.strProfileName, profile.c_str(), std::min<std::size_t>(profile.size(), WLAN_MAX_NAME_LENGTH - 1) * sizeof(WCHAR));
  out.dot11Ssid = Ssid(n);
  out.dot11BssType = dot11_BSS_type_infrastructure;
  out.uNumberOfBssids = 1;
  out.bNetworkConnectable = TRUE;
  out.wlanSignalQuality = SignalQuality(n.rssi);
  out.bSecurityEnabled = n.security != WirelessSecurity::kNone;
  out.dot11DefaultAuthAlgorithm = n.security == WirelessSecurity::kWpa ? DOT11_AUTH_ALGO_RSNA_PSK : DOT11_AUTH_ALGO_80211_OPEN;
  out.dot11DefaultCipherAlgorithm = n.security == WirelessSecurity::kWpa   ? DOT11_CIPHER_ALGO_CCMP
                                    : n.security == WirelessSecurity::kWep ? DOT11_CIPHER_ALGO_WEP
                                                                           : DOT11_CIPHER_ALGO_NONE;
  out.dwFlags = (n.connected ? WLAN_AVAILABLE_NETWORK_CONNECTED : 0) | (profile.empty() ? 0 : WLAN_AVAILABLE_NETWORK_HAS_PROFILE);
}

// The settings when the WLAN service runs and the client and interface are known.
DWORD Lookup(HANDLE client, const GUID* interfaceGuid, WirelessSettings* settings, std::size_t* adapter) {
  if (!IsClient(client)) return ERROR_INVALID_HANDLE;
  if (!interfaceGuid) return ERROR_INVALID_PARAMETER;
  *settings = ReadWirelessSettings();
  if (!settings->wlan) return ERROR_SERVICE_NOT_ACTIVE;
  const WirelessAdapter* found = FindAdapter(*settings, *interfaceGuid);
  if (!found) return ERROR_NOT_FOUND;
  *adapter = static_cast<std::size_t>(found - settings->adapters.data());
  return ERROR_SUCCESS;
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion, PHANDLE client) {
  if (reserved || !negotiatedVersion || !client || clientVersion == 0) return ERROR_INVALID_PARAMETER;
  if (clientVersion > 2) return ERROR_NOT_SUPPORTED;
  if (!ReadWirelessSettings().wlan) return ERROR_SERVICE_NOT_ACTIVE;
  auto& c = clients();
  std::lock_guard lock(c.mutex);
  *client = reinterpret_cast<HANDLE>(c.next += 4);
  c.open.insert(*client);
  *negotiatedVersion = clientVersion;
  return ERROR_SUCCESS;
}

WINAPI_EXPORT DWORD WINAPI WlanCloseHandle(HANDLE client, PVOID reserved) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  auto& c = clients();
  std::lock_guard lock(c.mutex);
  return c.open.erase(client) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

WINAPI_EXPORT DWORD WINAPI WlanEnumInterfaces(HANDLE client, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list) {
  if (reserved || !list) return ERROR_INVALID_PARAMETER;
  if (!IsClient(client)) return ERROR_INVALID_HANDLE;
  const WirelessSettings settings = ReadWirelessSettings();
  if (!settings.wlan) return ERROR_SERVICE_NOT_ACTIVE;
  const std::size_t count = settings.adapters.size();
  auto* out = Allocate<WLAN_INTERFACE_INFO_LIST>(offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + std::max<std::size_t>(count, 1) * sizeof(WLAN_INTERFACE_INFO));
  if (!out) return ERROR_NOT_ENOUGH_MEMORY;
  out->dwNumberOfItems = static_cast<DWORD>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& adapter = settings.adapters[i];
    auto& info = out->InterfaceInfo[i];
    info.InterfaceGuid = adapter.guid;
    std::memcpy(info.strInterfaceDescription, adapter.description.c_str(),
                std::min<std::size_t>(adapter.description.size(), WLAN_MAX_NAME_LENGTH - 1) * sizeof(WCHAR));
    bool connected = false;
    for (const auto& n : settings.networks) connected = connected || (n.adapter == i && n.connected);
    info.isState = connected ? wlan_interface_state_connected : wlan_interface_state_disconnected;
  }
  *list = out;
  return ERROR_SUCCESS;
}

// One entry per network, and one more per saved profile of it.
WINAPI_EXPORT DWORD WINAPI WlanGetAvailableNetworkList(HANDLE client, const GUID* interfaceGuid, DWORD flags, PVOID reserved,
                                                       PWLAN_AVAILABLE_NETWORK_LIST* list) {
  if (reserved || !list || (flags & ~0x3u)) return ERROR_INVALID_PARAMETER;
  WirelessSettings settings;
  std::size_t adapter = 0;
  if (const DWORD error = Lookup(client, interfaceGuid, &settings, &adapter)) return error;
  std::vector<std::pair<const WirelessNetwork*, std::u16string>> entries;
  for (const auto& n : settings.networks) {
    if (n.adapter != adapter) continue;
    entries.emplace_back(&n, std::u16string());
    for (const auto& profile : n.profiles) entries.emplace_back(&n, profile);
  }
  auto* out = Allocate<WLAN_AVAILABLE_NETWORK_LIST>(offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) + std::max<std::size_t>(entries.size(), 1) * sizeof(WLAN_AVAILABLE_NETWORK));
  if (!out) return ERROR_NOT_ENOUGH_MEMORY;
  out->dwNumberOfItems = static_cast<DWORD>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) FillNetwork(out->Network[i], *entries[i].first, entries[i].second);
  *list = out;
  return ERROR_SUCCESS;
}

WINAPI_EXPORT DWORD WINAPI WlanGetNetworkBssList(HANDLE client, const GUID* interfaceGuid, const DOT11_SSID* ssid, DOT11_BSS_TYPE,
                                                 BOOL, PVOID reserved, PWLAN_BSS_LIST* list) {
  if (reserved || !list) return ERROR_INVALID_PARAMETER;
  WirelessSettings settings;
  std::size_t adapter = 0;
  if (const DWORD error = Lookup(client, interfaceGuid, &settings, &adapter)) return error;
  std::vector<const WirelessNetwork*> networks;
  for (const auto& n : settings.networks) {
    const DOT11_SSID own = Ssid(n);
    if (n.adapter == adapter && (!ssid || (ssid->uSSIDLength == own.uSSIDLength && std::memcmp(ssid->ucSSID, own.ucSSID, own.uSSIDLength) == 0)))
      networks.push_back(&n);
  }
  const std::size_t size = offsetof(WLAN_BSS_LIST, wlanBssEntries) + std::max<std::size_t>(networks.size(), 1) * sizeof(WLAN_BSS_ENTRY);
  auto* out = Allocate<WLAN_BSS_LIST>(size);
  if (!out) return ERROR_NOT_ENOUGH_MEMORY;
  out->dwTotalSize = static_cast<DWORD>(size);
  out->dwNumberOfItems = static_cast<DWORD>(networks.size());
  for (std::size_t i = 0; i < networks.size(); ++i) {
    auto& e = out->wlanBssEntries[i];
    e.dot11Ssid = Ssid(*networks[i]);
    std::memcpy(e.dot11Bssid, networks[i]->bssid.data(), 6);
    e.dot11BssType = dot11_BSS_type_infrastructure;
    e.lRssi = networks[i]->rssi;
    e.uLinkQuality = SignalQuality(networks[i]->rssi);
    e.bInRegDomain = TRUE;
    e.usBeaconPeriod = 100;
    e.ulChCenterFrequency = 2412000;
  }
  *list = out;
  return ERROR_SUCCESS;
}

WINAPI_EXPORT void WINAPI WlanFreeMemory(PVOID memory) { std::free(memory); }
