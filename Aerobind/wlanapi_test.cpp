// The scanner over the wireless stand-ins, each back end absent in turn, and
// its walks over crafted BSSID lists.
#include "Aerobind/wlanapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/devices/wireless_fixture.h"
#include "platform/testing/temp_machine.h"

namespace aerobind {
namespace {

const std::u16string kFirstName = u"{11111111-2222-3333-4444-555555555555}";
const std::u16string kSecondName = u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEE01}";

struct Seen {
  std::string ssid;
  int rssi;
  int security;
  int macLast;  // the BSSID's last byte
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> SeenOf(const std::vector<WifiNetworkRecord>& networks) {
  std::vector<Seen> seen;
  for (const auto& n : networks) seen.push_back({reinterpret_cast<const char*>(n.ssid), n.rssi, n.securityType, n.mac[5]});
  return seen;
}

std::vector<std::u16string> NamesOf(const std::vector<WifiAdapterRecord>& adapters) {
  std::vector<std::u16string> names;
  for (const auto& a : adapters) names.push_back(std::u16string(a.name) + u"|" + a.description);
  return names;
}

class ScannerTest : public korla::testing::MachineTest {
 protected:
  void Write() { ASSERT_TRUE(korla::devices::WriteWirelessSettings(settings_)); }
  korla::devices::WirelessSettings settings_ = korla::devices::testing::SampleWirelessSettings();
  // What every back end sees, with the BSSIDs where it reports them.
  static std::vector<Seen> Expected(bool withMac) {
    return {{"Office", -60, 3, withMac ? 0x55 : 0}, {"Cafe", -80, 0, withMac ? 0x66 : 0}, {"Lab", -50, 1, withMac ? 0x77 : 0}};
  }
};

TEST_F(ScannerTest, BackEndsAreTakenInOrder) {
  const std::vector<std::u16string> guids = {kFirstName + u"|Wireless Adapter A", kSecondName + u"|Wireless Adapter B"};
  struct Case {
    bool wzc, wlan, shifted;
    const char16_t* absentDll;
    bool withMac;
  } cases[] = {
      {true, true, false, nullptr, true},           // WZC
      {true, true, true, nullptr, true},            // WZC with its other entry layout
      {true, true, false, u"wzcsapi.dll", false},   // the WLAN API
      {false, true, false, nullptr, false},         // the WLAN API
      {false, false, false, nullptr, true},         // NDIS
      {false, true, false, u"wlanapi.dll", true},   // NDIS
  };
  for (const Case& c : cases) {
    settings_.wzc = c.wzc;
    settings_.wlan = c.wlan;
    settings_.wzcShiftedLayout = c.shifted;
    Write();
    if (c.absentDll) korla::modules::SetSystemDllAbsent(c.absentDll, true);
    mywlanapi scanner;
    EXPECT_EQ(NamesOf(scanner.get_adapter_list()), guids);
    EXPECT_EQ(SeenOf(scanner.get_bss_list()), Expected(c.withMac));
    if (c.absentDll) korla::modules::SetSystemDllAbsent(c.absentDll, false);
  }
}

TEST_F(ScannerTest, WithoutABackEndTheLastExceptionSaysSo) {
  settings_.wzc = settings_.wlan = settings_.ndisuio = false;
  Write();
  wlanapi scanner;
  try {
    scanner.get_adapter_list();
    ADD_FAILURE() << "no exception";
  } catch (const wlanapi_exception& e) {
    EXPECT_STREQ(e.what(), "Unable to find a valid method for retrieving a list of network adapters");
  }
  try {
    scanner.get_bss_list();
    ADD_FAILURE() << "no exception";
  } catch (const wlanapi_exception& e) {
    EXPECT_STREQ(e.what(), "You have to call get_adapter_list() first!");
  }
}

TEST_F(ScannerTest, NoAdapterGivesEmptyLists) {
  settings_.adapters.clear();
  settings_.networks.clear();
  for (bool wzc : {true, false}) {
    settings_.wzc = wzc;
    Write();
    mywlanapi scanner;
    EXPECT_TRUE(scanner.get_adapter_list().empty());
    EXPECT_TRUE(scanner.get_bss_list().empty());
  }
}

TEST_F(ScannerTest, AnInstalledBackEndServesTheNextScansOfTheSameScanner) {
  settings_.wzc = false;
  Write();
  wlanapi scanner;
  ASSERT_EQ(scanner.get_adapter_list().size(), 2u);
  settings_.networks.pop_back();
  Write();
  EXPECT_EQ(SeenOf(scanner.get_bss_list()), (std::vector<Seen>{{"Office", -60, 3, 0}, {"Cafe", -80, 0, 0}}));
  EXPECT_EQ(scanner.get_adapter_list().size(), 2u);
}

// A WZC list of these entries: the count, a reserved word, then each length word and record.
std::vector<BYTE> WzcList(const std::vector<std::string>& records, std::uint32_t lengthWord = 108) {
  std::string list(8, '\0');
  const auto count = static_cast<std::uint32_t>(records.size());
  std::memcpy(list.data(), &count, 4);
  for (const auto& r : records) list += std::string(reinterpret_cast<const char*>(&lengthWord), 4) + r;
  return {list.begin(), list.end()};
}

// A 104-byte NDIS_WLAN_BSSID with this SSID (its length word as given) and privacy word.
std::string Record(const std::string& ssid, ULONG ssidLength, ULONG privacy = 0) {
  std::string record(104, '\0');
  const ULONG size = 104;
  std::memcpy(record.data(), &size, 4);
  std::memcpy(record.data() + 12, &ssidLength, 4);
  record.replace(16, ssid.size(), ssid);
  std::memcpy(record.data() + 48, &privacy, 4);
  return record;
}

TEST(BssidWalks, StayInTheirBytes) {
  std::vector<WifiNetworkRecord> networks;
  // An SSID length of 37 reads 32 bytes.
  ASSERT_TRUE(WalkWzcBssidList(WzcList({Record(std::string(32, 'n'), 37)}), networks));
  ASSERT_EQ(networks.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(networks[0].ssid)), std::string(32, 'n'));

  // A WZC entry beyond its data, or shorter than 64 bytes, is refused.
  auto beyond = WzcList({Record("a", 1), Record("b", 1)});
  beyond.resize(beyond.size() - 1);
  EXPECT_FALSE(WalkWzcBssidList(beyond, networks));
  EXPECT_FALSE(WalkWzcBssidList(WzcList({Record("c", 1)}, 40), networks));

  // An NDIS entry declared 40 bytes long ends the walk; the ones before it stay.
  networks.clear();
  std::string ndis(4, '\0');
  const std::uint32_t count = 3;
  std::memcpy(ndis.data(), &count, 4);
  std::string shortEntry = Record("short", 5);
  const std::uint32_t forty = 40;
  std::memcpy(shortEntry.data(), &forty, 4);
  ndis += Record("first", 5, 1) + shortEntry + Record("third", 5);
  WalkNdisBssidList({reinterpret_cast<const BYTE*>(ndis.data()), ndis.size()}, networks);
  ASSERT_EQ(networks.size(), 1u);
  EXPECT_EQ(networks[0].securityType, kSecurityWpa);

  // The count bounds the walk too.
  networks.clear();
  const std::uint32_t one = 1;
  std::memcpy(ndis.data(), &one, 4);
  ndis.replace(4 + 104, 104, Record("second", 6, 2));
  WalkNdisBssidList({reinterpret_cast<const BYTE*>(ndis.data()), ndis.size()}, networks);
  EXPECT_EQ(networks.size(), 1u);
}

TEST(BssidWalks, PrivacyWordsMapAsNdisWritesThem) {
  std::vector<WifiNetworkRecord> networks;
  ASSERT_TRUE(WalkWzcBssidList(WzcList({Record("open", 4, 0), Record("wpa", 3, 1), Record("wep", 3, 2), Record("other", 5, 7)}), networks));
  std::vector<int> types;
  for (const auto& n : networks) types.push_back(n.securityType);
  EXPECT_EQ(types, (std::vector<int>{0, 3, 1, 1}));
}

}  // namespace
}  // namespace aerobind
