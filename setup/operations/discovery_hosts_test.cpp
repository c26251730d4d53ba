// The printer search, local addresses and ping between test hosts, with the
// product's printers, other vendors' agents and hosts that answer unasked.
#include "setup/operations/printer_discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/net/testing/winsock_network_test.h"
#include "setup/operations/local_network.h"
#include "setup/operations/setup_config.h"

namespace setup {
namespace {

using korla::testing::TestHosts;

// The model every found record must carry; Found checks it on each record.
const std::u16string kModel = u"QX-T7730N Series";
// The sysObjectID the product's agents report; an agent reporting another value is not found.
const std::string kProductOid = ".1.3.6.1.4.1.64210.2.7";

// Widens byte by byte, which keeps ASCII texts such as dotted addresses intact.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class DiscoveryTest : public korla::testing::WinsockNetworkTest {
 protected:
  DiscoveryTest() : WinsockNetworkTest(4) {}
  // The program's full path becomes the first option; a result of zero or less fails the test.
  void Start(int printer, const char* program, std::vector<std::string> options) {
    options.insert(options.begin(), std::string(KORLA_BIN_DIR "/") + program);
    ASSERT_GT(hosts().Start("printer" + std::to_string(printer), options), 0);
  }
  // How often each (address, name) was found.
  static std::map<std::pair<std::u16string, std::u16string>, int> Found(const std::vector<FoundPrinterRecord>& list) {
    std::map<std::pair<std::u16string, std::u16string>, int> found;
    for (const auto& r : list) {
      // A record with any other model fails here, before it is counted.
      EXPECT_EQ(std::u16string(r.szModel), kModel);
      ++found[{r.szAddress, r.szPrinterName}];
    }
    return found;
  }
  void AddSecondPcAddress() {
    ASSERT_EQ(hosts().Run("pc", {"/usr/sbin/ip", "addr", "add", "192.0.2.2/24", "dev", TestHosts::kPcInterface}), 0);
  }
};

TEST_F(DiscoveryTest, LocalAddressesLeaveOutLoopback) {
  LocalAddressTable table;
  // Loopback is left out, so the pc's one interface address fills the whole table.
  ASSERT_EQ(GetLocalIpv4Addresses(table), 1);
  EXPECT_STREQ(table[0], TestHosts::kPcAddress);
  AddSecondPcAddress();
  ASSERT_EQ(GetLocalIpv4Addresses(table), 2);
  EXPECT_STREQ(table[0], TestHosts::kPcAddress);
  EXPECT_STREQ(table[1], "192.0.2.2");
  EXPECT_FALSE(IsIpv6OnlyAdapter());
}

// The system's sorted table holds loopback first, then 192.0.2.1 to
// 192.0.2.9: of its first eight entries, loopback is left out.
TEST_F(DiscoveryTest, OnlyTheFirstEightEntriesOfTheAddressTableAreLookedAt) {
  // With .2 to .9 added the pc holds .1 to .9; eight entries looked at, less loopback, give 7, and
  // .8 and .9 are never reached.
  for (int last = 2; last <= 9; ++last)
    ASSERT_EQ(hosts().Run("pc", {"/usr/sbin/ip", "addr", "add", "192.0.2." + std::to_string(last) + "/24", "dev", TestHosts::kPcInterface}), 0);
  LocalAddressTable table;
  ASSERT_EQ(GetLocalIpv4Addresses(table), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(std::string(table[i]), "192.0.2." + std::to_string(i + 1));
}

TEST_F(DiscoveryTest, AFirstAdapterWithoutIpv4IsIpv6Only) {
  // Deleting the pc's only IPv4 address leaves its first adapter with IPv6 alone.
  ASSERT_EQ(hosts().Run("pc", {"/usr/sbin/ip", "addr", "del", std::string(TestHosts::kPcAddress) + "/24", "dev", TestHosts::kPcInterface}), 0);
  EXPECT_TRUE(IsIpv6OnlyAdapter());
}

TEST_F(DiscoveryTest, SlpBroadcastFromEveryLocalAddress) {
  AddSecondPcAddress();
  // The lower-case model still matches kModel, so the model comparison ignores case.
  const std::string mdl = "MFG:KORLA;MDL:qx-t7730n series;";
  Start(1, "korla-slp-responder", {"--name", "Office", "--device-id", mdl, "--reply-size", "100"});
  // This differs from printer1 only by a 99-byte reply against 100 bytes, and it is not found.
  Start(2, "korla-slp-responder", {"--name", "Short", "--device-id", mdl, "--reply-size", "99"});
  // The model lacks " Series", so this printer is not found.
  Start(3, "korla-slp-responder", {"--name", "Other", "--device-id", "MDL:QX-T7730N;", "--reply-size", "120"});
  // A comma in the name keeps this printer out.
  Start(4, "korla-slp-responder", {"--name", "Bad,Name", "--device-id", mdl, "--reply-size", "120"});
  // The three records present before the search must be gone afterwards or Found would count them,
  // so the search replaces the list's contents.
  std::vector<FoundPrinterRecord> list(3);
  SearchPrintersIPv4(&list, kModel.c_str(), kModel, u"0");
  // Four requests from each of the two addresses, each answered.
  const auto found = Found(list);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->first, std::make_pair(Wide(TestHosts::PrinterAddress(1)), std::u16string(u"Office")));
  EXPECT_EQ(found.begin()->second, 8);
}

TEST_F(DiscoveryTest, SnmpAsksOnlyTheProductsPrintersForTheirNames) {
  const std::string sysName = "KORLA QX-T7730N Series";
  // The long-length reply with the product's sysObjectID is the only one found, and its record has
  // an empty printer name.
  Start(1, "korla-snmp-agent", {"--long-lengths", "--sys-object-id", kProductOid, "--sys-name", sysName});
  Start(2, "korla-snmp-agent", {"--sys-object-id", kProductOid, "--sys-name", sysName});  // short form: another vendor's agent
  Start(3, "korla-snmp-agent", {"--long-lengths", "--sys-object-id", ".1.3.6.1.4.1.9999.1", "--sys-name", sysName});
  // This agent sends a reply nobody asked for, and it is not counted.
  Start(4, "korla-snmp-agent", {"--malformed", "unasked-sys-name", "--sys-name", sysName});
  std::vector<FoundPrinterRecord> list;
  SearchPrintersIPv4(&list, kModel.c_str(), kModel, u"1");
  const auto found = Found(list);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->first, std::make_pair(Wide(TestHosts::PrinterAddress(1)), std::u16string()));
  EXPECT_EQ(found.begin()->second, 1);
}

TEST_F(DiscoveryTest, TheExpectedTextComesFromTheConfiguration) {
  Start(1, "korla-snmp-agent", {"--long-lengths", "--sys-object-id", kProductOid, "--sys-name", "Front desk"});
  std::vector<FoundPrinterRecord> list;
  // Without a configuration document the text is empty and every product printer counts.
  SearchPrintersIPv4(&list, kModel.c_str(), u"1");
  EXPECT_EQ(Found(list).size(), 1u);
  const auto config = machine_.Host(u"C:\\Windows\\System32\\SetupCFG.xml");
  std::filesystem::create_directories(config.parent_path());
  // The file is written under the test machine's System32 path, and the search sees it only after
  // the LoadSetupConfig call that follows.
  std::ofstream(config) << "<SERTUP_INFO><NETMDL><MDL ID=\"QX-T7730N Series\">QX-T7730N Series</MDL></NETMDL></SERTUP_INFO>";
  LoadSetupConfig();
  // The list from the first search is reused; its being empty afterwards shows that the search
  // clears it.
  SearchPrintersIPv4(&list, kModel.c_str(), u"1");
  EXPECT_TRUE(list.empty());  // "Front desk" does not end with the model
}

TEST_F(DiscoveryTest, Ipv6SlpTakesOnlyValidAddresses) {
  const std::string mdl = "MDL:QX-T7730N Series;";
  Start(1, "korla-slp-responder", {"--address", TestHosts::PrinterAddress6(1), "--name", "P1", "--device-id", mdl});
  // The address is right but the model lacks " Series".
  Start(2, "korla-slp-responder", {"--address", TestHosts::PrinterAddress6(2), "--name", "P2", "--device-id", "MDL:QX-T7730N;"});
  // An IPv4 text with a suffix is not a valid IPv6 address.
  Start(3, "korla-slp-responder", {"--address", "192.0.2.22,IPP_x", "--name", "P3", "--device-id", mdl});
  // This responder keeps its default address and is not found.
  Start(4, "korla-slp-responder", {"--name", "P4", "--device-id", mdl});
  std::vector<FoundPrinterRecord> list;
  SearchPrintersIPv6(&list, kModel.c_str(), kModel);
  const auto found = Found(list);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->first, std::make_pair(Wide(TestHosts::PrinterAddress6(1)), std::u16string(u"P1")));
}

TEST_F(DiscoveryTest, PingCountsOnlyTheTargetsEchoReply) {
  // The result is 1 for an echo reply from the target and 0 when no host answers.
  EXPECT_EQ(PingAddress(Wide(TestHosts::PrinterAddress(1)).c_str(), &data_), 1);
  EXPECT_EQ(PingAddress(Wide(TestHosts::kNobodyAddress).c_str(), &data_), 0);
  WSADATA older = data_;
  older.wVersion = MAKEWORD(2, 0);
  // The same target gives 0 when the WSADATA reports version 2.0.
  EXPECT_EQ(PingAddress(Wide(TestHosts::PrinterAddress(1)).c_str(), &older), 0);
  // printer1 routes 198.51.100.7 nowhere and says so with an ICMP error.
  ASSERT_EQ(hosts().Run("pc", {"/usr/sbin/ip", "route", "add", "198.51.100.7/32", "via", TestHosts::PrinterAddress(1)}), 0);
  ASSERT_EQ(hosts().Run("printer1", {"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}), 0);
  ASSERT_EQ(hosts().Run("printer1", {"/usr/sbin/ip", "route", "add", "unreachable", "198.51.100.7/32"}), 0);
  // The ICMP error comes from printer1, not from the target, so it counts as 0.
  EXPECT_EQ(PingAddress(u"198.51.100.7", &data_), 0);
}

}  // namespace
}  // namespace setup
