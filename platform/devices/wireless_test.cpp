#include "platform/devices/wireless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/devices/device_io.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/wireless_fixture.h"
#include "platform/devices/wireless_settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::devices;

namespace {

constexpr GUID kFirst = devices::testing::kFirstAdapter;
constexpr GUID kSecond = devices::testing::kSecondAdapter;

struct Seen {
  std::string ssid;
  int rssi;
  int security;  // 0 none, 1 WEP, 3 WPA/WPA2
  bool operator==(const Seen&) const = default;
};

std::uint32_t U32(const BYTE* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

class WirelessTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    settings_ = devices::testing::SampleWirelessSettings();
    ASSERT_TRUE(WriteWirelessSettings(settings_));
  }
  WirelessSettings settings_;
  const std::vector<Seen> first_ = {{"Office", -60, 3}, {"Cafe", -80, 0}};
};

TEST_F(WirelessTest, SettingsRoundTrip) {
  const auto back = ReadWirelessSettings();
  ASSERT_EQ(back.adapters.size(), 2u);
  EXPECT_EQ(back.adapters[1].guid, kSecond);
  ASSERT_EQ(back.networks.size(), 3u);
  EXPECT_EQ(back.networks[0].profiles, (std::vector<std::u16string>{u"Office", u"Office 2"}));
  EXPECT_EQ(back.networks[2].bssid, (std::array<BYTE, 6>{0, 0x11, 0x22, 0x33, 0x44, 0x77}));
  EXPECT_EQ(back.networks[2].security, WirelessSecurity::kWep);
}

TEST_F(WirelessTest, WlanApiListsEachNetworkOnceWithoutAProfile) {
  DWORD version = 0;
  HANDLE client = nullptr;
  ASSERT_EQ(WlanOpenHandle(1, nullptr, &version, &client), static_cast<DWORD>(ERROR_SUCCESS));
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  ASSERT_EQ(WlanEnumInterfaces(client, nullptr, &interfaces), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(interfaces->dwNumberOfItems, 2u);
  EXPECT_EQ(std::u16string(interfaces->InterfaceInfo[0].strInterfaceDescription), u"Wireless Adapter A");
  PWLAN_AVAILABLE_NETWORK_LIST networks = nullptr;
  ASSERT_EQ(WlanGetAvailableNetworkList(client, &interfaces->InterfaceInfo[0].InterfaceGuid, 1, nullptr, &networks),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(networks->dwNumberOfItems, 4u);  // two networks and two saved profiles
  std::vector<Seen> seen;
  for (DWORD i = 0; i < networks->dwNumberOfItems; ++i) {
    const auto& n = networks->Network[i];
    if (n.strProfileName[0]) continue;
    const int security = n.dot11DefaultAuthAlgorithm == DOT11_AUTH_ALGO_80211_OPEN
                             ? (n.dot11DefaultCipherAlgorithm == DOT11_CIPHER_ALGO_NONE ? 0 : 1)
                             : (n.dot11DefaultAuthAlgorithm == DOT11_AUTH_ALGO_80211_SHARED_KEY ? 1 : 3);
    seen.push_back({std::string(reinterpret_cast<const char*>(n.dot11Ssid.ucSSID), n.dot11Ssid.uSSIDLength),
                    static_cast<int>(n.wlanSignalQuality / 2) - 100, security});
  }
  EXPECT_EQ(seen, first_);
  PWLAN_BSS_LIST bss = nullptr;
  ASSERT_EQ(WlanGetNetworkBssList(client, &kSecond, nullptr, dot11_BSS_type_any, FALSE, nullptr, &bss), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(bss->dwNumberOfItems, 1u);
  EXPECT_EQ(bss->wlanBssEntries[0].lRssi, -50);
  const GUID unknown{};
  EXPECT_EQ(WlanGetAvailableNetworkList(client, &unknown, 1, nullptr, &networks), static_cast<DWORD>(ERROR_NOT_FOUND));
  WlanFreeMemory(bss);
  WlanFreeMemory(networks);
  WlanFreeMemory(interfaces);
  EXPECT_EQ(WlanCloseHandle(client, nullptr), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WlanEnumInterfaces(client, nullptr, &interfaces), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(WirelessTest, WzcListsAdaptersAndTheirBssids) {
  HMODULE wzc = LoadLibraryW(u"wzcsapi");
  ASSERT_NE(wzc, nullptr);
  ASSERT_NE(GetProcAddress(wzc, "WZCEnumInterfaces"), nullptr);
  INTFS_KEY_TABLE table{};
  ASSERT_EQ(WZCEnumInterfaces(nullptr, &table), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(table.dwNumIntfs, 2u);
  EXPECT_EQ(std::u16string(table.pIntfs[0].wszGuid), GuidText(kFirst));
  INTF_ENTRY entry{};
  entry.wszGuid = table.pIntfs[0].wszGuid;
  DWORD flags = 0;
  ASSERT_EQ(WZCQueryInterface(nullptr, INTF_DESCR, &entry, &flags), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(entry.wszDescr), u"Wireless Adapter A");
  ASSERT_EQ(WZCQueryInterface(nullptr, INTF_BSSIDLIST | INTF_LIST_SCAN, &entry, &flags), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(flags & INTF_BSSIDLIST);
  const BYTE* data = entry.rdBSSIDList.pData;
  const DWORD length = entry.rdBSSIDList.dwDataLen;
  ASSERT_GE(length, 68u);
  std::vector<Seen> seen;
  std::size_t at = 8;
  for (std::uint32_t i = 0; i < U32(data); ++i) {
    const std::uint32_t size = U32(data + at);
    ASSERT_TRUE(size >= 64 && at + size <= length);
    const BYTE* base = data + at + 4;
    const std::uint32_t privacy = U32(base + 48);
    seen.push_back({std::string(reinterpret_cast<const char*>(base + 16), U32(base + 12)), static_cast<int>(U32(base + 52)),
                    privacy == 0 ? 0 : privacy == 1 ? 3 : 1});
    at += size;
  }
  EXPECT_EQ(seen, first_);
  LocalFree(entry.rdBSSIDList.pData);
  LocalFree(entry.wszDescr);
  for (DWORD i = 0; i < table.dwNumIntfs; ++i) LocalFree(table.pIntfs[i].wszGuid);
  LocalFree(table.pIntfs);
}

TEST_F(WirelessTest, NdisuioBindsAndAdaptersAnswerBssidQueries) {
  HANDLE uio = CreateFileW(u"\\\\.\\Ndisuio", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(uio, INVALID_HANDLE_VALUE);
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(uio, IOCTL_NDISUIO_BIND_WAIT, nullptr, 0, nullptr, 0, &returned, nullptr));
  std::vector<std::u16string> names;
  for (ULONG index = 0;; ++index) {
    NDISUIO_QUERY_BINDING query{index, 0, 0, 0, 0};
    BYTE out[1044] = {};
    if (!DeviceIoControl(uio, IOCTL_NDISUIO_QUERY_BINDING, &query, sizeof query, out, sizeof out, &returned, nullptr)) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
      break;
    }
    NDISUIO_QUERY_BINDING answer;
    std::memcpy(&answer, out, sizeof answer);
    names.emplace_back(reinterpret_cast<const WCHAR*>(out + answer.DeviceNameOffset));
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"\\DEVICE\\" + GuidText(kFirst), u"\\DEVICE\\" + GuidText(kSecond)}));
  EXPECT_FALSE(DeviceIoControl(uio, 0x12C999, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  CloseHandle(uio);

  const std::u16string device = u"\\\\.\\" + names[0].substr(8);
  HANDLE adapter = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(adapter, INVALID_HANDLE_VALUE);
  DWORD oid = OID_802_11_BSSID_LIST_SCAN;
  ASSERT_TRUE(DeviceIoControl(adapter, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, 4, nullptr, 0, &returned, nullptr));
  oid = OID_802_11_BSSID_LIST;
  std::vector<BYTE> list(6200);
  ASSERT_TRUE(DeviceIoControl(adapter, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, 4, list.data(), 6200, &returned, nullptr));
  std::vector<Seen> seen;
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < U32(list.data()); ++i) {
    const BYTE* e = list.data() + at;
    ASSERT_TRUE(U32(e) >= 64 && at + U32(e) <= returned);
    const std::uint32_t privacy = U32(e + 48);
    seen.push_back({std::string(reinterpret_cast<const char*>(e + 16), U32(e + 12)), static_cast<int>(U32(e + 52)),
                    privacy == 0 ? 0 : privacy == 1 ? 3 : 1});
    at += U32(e);
  }
  EXPECT_EQ(seen, first_);
  CloseHandle(adapter);
}

TEST_F(WirelessTest, EachBackEndCanBeAbsent) {
  settings_.wzc = settings_.wlan = settings_.ndisuio = false;
  ASSERT_TRUE(WriteWirelessSettings(settings_));
  INTFS_KEY_TABLE table{};
  EXPECT_NE(WZCEnumInterfaces(nullptr, &table), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD version = 0;
  HANDLE client = nullptr;
  EXPECT_NE(WlanOpenHandle(1, nullptr, &version, &client), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(CreateFileW(u"\\\\.\\Ndisuio", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  modules::SetSystemDllAbsent(u"wlanapi.dll", true);
  EXPECT_EQ(LoadLibraryW(u"wlanapi"), nullptr);
  modules::SetSystemDllAbsent(u"wlanapi.dll", false);
  EXPECT_NE(LoadLibraryW(u"wlanapi"), nullptr);
}

}  // namespace
