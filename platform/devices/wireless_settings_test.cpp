#include "platform/devices/wireless_settings.h"

#include <gtest/gtest.h>

#include <string>

using namespace korla::devices;

namespace {

std::string Sections(const char* kind, int count, const std::string& body) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "[" + std::string(kind) + " " + std::to_string(i) + "]\n" + body;
  return text;
}

TEST(WirelessSettingsFile, KeepsWhatItListsWithinBounds) {
  const WirelessSettings s = ParseWirelessSettings(
      "[adapter 0]\ndescription=" + std::string(300, 'n') + "\n" + Sections("adapter", 39, "description=Adapter\n") +
      "description=Past the bound\n" + Sections("network", 300, "adapter=0\nssid=" + std::string(40, 's') + "\n") +
      "rssi=-50\n");
  ASSERT_EQ(s.adapters.size(), kMaxWirelessAdapters);
  EXPECT_EQ(s.adapters[0].description, std::u16string(kMaxWirelessName, u'n'));
  // Keys in the sections past the bound change none of the kept ones.
  EXPECT_EQ(s.adapters.back().description, u"Adapter");
  ASSERT_EQ(s.networks.size(), kMaxWirelessNetworks);
  EXPECT_EQ(s.networks.back().rssi, -60);
  EXPECT_EQ(s.networks[0].ssid.size(), 32u);
}

TEST(WirelessSettingsFile, KeepsANetworksSignalAndProfilesWithinBounds) {
  std::string profiles;
  for (int i = 0; i < 40; ++i) profiles += "p" + std::to_string(i) + ";";
  struct Case {
    std::string line;
    int rssi;
    std::size_t profiles;
    std::size_t firstProfile;
  } cases[] = {
      {"rssi=-71", -71, 0, 0},
      {"rssi=-99999999999", kWeakestRssi, 0, 0},
      {"rssi=-2147483649", kWeakestRssi, 0, 0},
      {"rssi=4294967236", 0, 0, 0},
      {"rssi=12", 0, 0, 0},
      {"profiles=" + profiles, -60, kMaxNetworkProfiles, 2},
      {"profiles= Home ;; Office", -60, 2, 4},
      {"profiles=" + std::string(300, 'q'), -60, 1, kMaxWirelessName},
  };
  for (const auto& c : cases) {
    const WirelessSettings s = ParseWirelessSettings("[adapter 0]\n[network 0]\nadapter=0\n" + c.line + "\n");
    ASSERT_EQ(s.networks.size(), 1u) << c.line;
    EXPECT_EQ(s.networks[0].rssi, c.rssi) << c.line;
    ASSERT_EQ(s.networks[0].profiles.size(), c.profiles) << c.line;
    if (c.profiles) {
      EXPECT_EQ(s.networks[0].profiles[0].size(), c.firstProfile) << c.line;
    }
  }
}

}  // namespace
