#include "platform/devices/wireless_settings.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/devices/device_tree.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::devices {
namespace {

std::filesystem::path SettingsPath() { return machine::Root() / "wireless.ini"; }

std::string Trim(const std::string& s) {
  const auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

const char* SecurityName(WirelessSecurity s) {
  return s == WirelessSecurity::kWep ? "wep" : s == WirelessSecurity::kWpa ? "wpa" : "none";
}

std::string BssidText(const std::array<BYTE, 6>& b) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
  return text;
}

std::u16string Name(const std::string& value) { return text::Utf8ToUtf16(value).substr(0, kMaxWirelessName); }

void ApplyNetwork(WirelessNetwork& n, const std::string& key, const std::string& value) {
  if (key == "adapter") n.adapter = static_cast<std::size_t>(std::strtoul(value.c_str(), nullptr, 10));
  else if (key == "ssid") n.ssid = value.substr(0, 32);
  else if (key == "rssi") n.rssi = static_cast<int>(std::clamp(std::strtol(value.c_str(), nullptr, 10), long{kWeakestRssi}, 0L));
  else if (key == "security") n.security = value == "wep" ? WirelessSecurity::kWep : value == "wpa" ? WirelessSecurity::kWpa : WirelessSecurity::kNone;
  else if (key == "connected") n.connected = value == "yes";
  else if (key == "bssid") {
    unsigned b[6] = {};
    if (std::sscanf(value.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) == 6)
      for (int i = 0; i < 6; ++i) n.bssid[i] = static_cast<BYTE>(b[i]);
  } else if (key == "profiles") {
    std::stringstream list(value);
    std::string profile;
    while (std::getline(list, profile, ';') && n.profiles.size() < kMaxNetworkProfiles)
      if (!Trim(profile).empty()) n.profiles.push_back(Name(Trim(profile)));
  }
}

}  // namespace

WirelessSettings ReadWirelessSettings() {
  std::ifstream in(SettingsPath());
  return ParseWirelessSettings(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

WirelessSettings ParseWirelessSettings(std::string_view text) {
  WirelessSettings settings;
  std::istringstream in{std::string(text)};
  std::string line, section;
  WirelessAdapter* adapter = nullptr;  // the section's, unless it is one too many
  WirelessNetwork* network = nullptr;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      adapter = nullptr;
      network = nullptr;
      if (section.starts_with("adapter") && settings.adapters.size() < kMaxWirelessAdapters) adapter = &settings.adapters.emplace_back();
      if (section.starts_with("network") && settings.networks.size() < kMaxWirelessNetworks) network = &settings.networks.emplace_back();
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (section == "services") {
      if (key == "wzc") settings.wzc = value != "no";
      if (key == "wlan") settings.wlan = value != "no";
      if (key == "ndisuio") settings.ndisuio = value != "no";
      if (key == "wzcLayout") settings.wzcShiftedLayout = value == "shifted";
    } else if (adapter) {
      if (key == "guid") adapter->guid = ParseGuid(text::Utf8ToUtf16(value)).value_or(GUID{});
      if (key == "description") adapter->description = Name(value);
    } else if (network) {
      ApplyNetwork(*network, key, value);
    }
  }
  // Networks of adapters that are not listed are not seen.
  std::erase_if(settings.networks, [&](const WirelessNetwork& n) { return n.adapter >= settings.adapters.size(); });
  return settings;
}

bool WriteWirelessSettings(const WirelessSettings& s) {
  std::ofstream out(SettingsPath(), std::ios::trunc);
  out << "[services]\nwzc=" << (s.wzc ? "yes" : "no") << "\nwlan=" << (s.wlan ? "yes" : "no")
      << "\nndisuio=" << (s.ndisuio ? "yes" : "no") << "\nwzcLayout=" << (s.wzcShiftedLayout ? "shifted" : "usual") << "\n";
  for (std::size_t i = 0; i < s.adapters.size(); ++i)
    out << "[adapter " << i << "]\nguid=" << text::Utf16ToUtf8(GuidText(s.adapters[i].guid))
        << "\ndescription=" << text::Utf16ToUtf8(s.adapters[i].description) << "\n";
  for (std::size_t i = 0; i < s.networks.size(); ++i) {
    const auto& n = s.networks[i];
    out << "[network " << i << "]\nadapter=" << n.adapter << "\nssid=" << n.ssid << "\nbssid=" << BssidText(n.bssid)
        << "\nrssi=" << n.rssi << "\nsecurity=" << SecurityName(n.security) << "\nconnected=" << (n.connected ? "yes" : "no")
        << "\nprofiles=";
    for (const auto& p : n.profiles) out << text::Utf16ToUtf8(p) << ";";
    out << "\n";
  }
  return static_cast<bool>(out);
}

std::u16string NdisDeviceName(const WirelessAdapter& adapter) { return u"\\DEVICE\\" + GuidText(adapter.guid); }

const WirelessAdapter* FindAdapter(const WirelessSettings& settings, const GUID& guid) {
  for (const auto& a : settings.adapters)
    if (a.guid == guid) return &a;
  return nullptr;
}

}  // namespace korla::devices
