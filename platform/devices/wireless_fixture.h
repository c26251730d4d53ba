// The wireless world the tests of the wireless stand-ins and of their
// programs share: two adapters, a WPA network seen through two saved profiles
// and connected, an open one, and a WEP one on the second adapter.
#pragma once

#include "platform/devices/wireless_settings.h"

namespace korla::devices::testing {

inline constexpr GUID kFirstAdapter = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
inline constexpr GUID kSecondAdapter = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {0xDD, 0xDD, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x01}};

inline WirelessSettings SampleWirelessSettings() {
  WirelessSettings settings;
  settings.adapters = {{kFirstAdapter, u"Wireless Adapter A"}, {kSecondAdapter, u"Wireless Adapter B"}};
  settings.networks = {
      {0, "Office", {0, 0x11, 0x22, 0x33, 0x44, 0x55}, -60, WirelessSecurity::kWpa, {u"Office", u"Office 2"}, true},
      {0, "Cafe", {0, 0x11, 0x22, 0x33, 0x44, 0x66}, -80, WirelessSecurity::kNone, {}, false},
      {1, "Lab", {0, 0x11, 0x22, 0x33, 0x44, 0x77}, -50, WirelessSecurity::kWep, {}, false},
  };
  return settings;
}

}  // namespace korla::devices::testing
