// Arbitrary text as the machine's wireless.ini: the settings read from it
// stay within what the wireless back ends hand out, and every network they
// show belongs to a listed adapter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/devices/wireless_settings.h"

using namespace korla::devices;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WirelessSettings settings = ParseWirelessSettings({reinterpret_cast<const char*>(data), size});
  if (settings.adapters.size() > kMaxWirelessAdapters || settings.networks.size() > kMaxWirelessNetworks) std::abort();
  for (const auto& adapter : settings.adapters)
    if (adapter.description.size() > kMaxWirelessName) std::abort();
  for (const auto& network : settings.networks) {
    if (network.adapter >= settings.adapters.size() || network.ssid.size() > 32 || network.rssi < kWeakestRssi ||
        network.rssi > 0 || network.profiles.size() > kMaxNetworkProfiles)
      std::abort();
    for (const auto& profile : network.profiles)
      if (profile.empty() || profile.size() > kMaxWirelessName) std::abort();
  }
  return 0;
}
