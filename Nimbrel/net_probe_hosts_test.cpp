// The network probe and the SNMP client on test hosts: a pc and a printer in
// network namespaces, with snmpd or the small agent on the printer.
#include <gtest/gtest.h>

#include "Nimbrel/arp_table.h"
#include "Nimbrel/net_probe.h"
#include "Nimbrel/product_settings.h"
#include "Nimbrel/snmp_client.h"
#include "platform/net/testing/test_hosts.h"
#include "platform/testing/temp_machine.h"

namespace nimbrel {
namespace {

using korla::testing::TestHosts;

// The device text every agent here is started with; the reads below compare the SNMP answer with
// it exactly.
constexpr const char* kDeviceId = "MFG:KORLA;MDL:QX-T7730N Series;";

// Machine facts with a time scale of 0.1, handed to the temporary machine that each test of the
// fixture runs on.
korla::machine::Facts QuickClock() {
  korla::machine::Facts facts;
  facts.timeScale = 0.1;
  return facts;
}

class ProbeTest : public korla::testing::NetworkTest {
 protected:
  // Every test starts from a freshly initialised probe; a skipped network setup or a fatal failure
  // in it returns before the probe is touched.
  void SetUp() override {
    NetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(GetNetProbe().InitNetProbe(), 0u);
  }
  void TearDown() override {
    GetNetProbe().InitNetProbe();  // the next test's hosts bring other addresses
    NetworkTest::TearDown();
  }
  // Puts the agent binary in front of the caller's options and runs it on printer1; a positive
  // process id counts as started.
  bool StartAgent(std::vector<std::string> options) {
    options.insert(options.begin(), KORLA_BIN_DIR "/korla-snmp-agent");
    return hosts().Start("printer1", options) > 0;
  }
  // The device text as the wizard asks for it.
  DWORD AskDeviceId(const std::string& address, std::string* text) {
    // Each call opens its own session with the community that ReadSnmpCommunity returns, so a
    // change made by SetCommunity is seen by the next call.
    CSnmpClient client;
    client.OpenSnmpSession(CPeerAddress(address), ReadSnmpCommunity());
    const DWORD result = client.GetSnmpText(DEVICE_ID_OID, text);
    client.CloseSnmpSession();
    return result;
  }
  void SetCommunity(const std::u16string& community) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    // The byte count takes the terminating null at two bytes per UTF-16 unit: "back-office" has 11
    // units, so 24 bytes are written.
    RegSetValueExW(key, u"SNMPCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(community.c_str()),
                   static_cast<DWORD>((community.size() + 1) * 2));
    RegCloseKey(key);
  }

  korla::testing::TempMachine machine_{QuickClock()};
};

// Traces the cap: after eleven added addresses the pc has twelve, and kMaxLocalAddresses keeps its
// own plus 1 to 9; the gateway at 1 then drops out, so 2 to 10 fill the ten places.
TEST_F(ProbeTest, KeepsThePcsOwnAddressesButNotLoopbackLinkLocalOrTheGatewayAndTenAtMost) {
  const auto run = [&](std::vector<std::string> ip) {
    ip.insert(ip.begin(), "/usr/sbin/ip");
    ASSERT_EQ(hosts().Run("pc", ip), 0);
  };
  const auto pcAddress = [](int n) { return "192.0.2." + std::to_string(100 + n); };
  // The pc's addresses in table order: its own, then 1 to n added.
  const auto pcAddresses = [&](int first, int last) {
    std::vector<std::string> list{TestHosts::kPcAddress};
    for (int n = first; n <= last; ++n) list.push_back(pcAddress(n));
    return list;
  };
  const auto kept = [] {
    EXPECT_EQ(GetNetProbe().InitNetProbe(), 0u);
    std::vector<std::string> list;
    for (std::size_t i = 0; i < GetNetProbe().LocalAddressCount(); ++i) list.emplace_back(GetNetProbe().LocalAddress(i));
    // One past the count must come back null, so a loop that reads until null and one that counts
    // agree.
    EXPECT_EQ(GetNetProbe().LocalAddress(list.size()), nullptr);
    return list;
  };
  EXPECT_EQ(kept(), pcAddresses(1, 0));
  // A link-local address added to the pc leaves the kept list unchanged.
  run({"addr", "add", "169.254.7.7/16", "dev", TestHosts::kPcInterface});
  EXPECT_EQ(kept(), pcAddresses(1, 0));
  for (int n = 1; n <= 11; ++n) run({"addr", "add", pcAddress(n) + "/24", "dev", TestHosts::kPcInterface});
  EXPECT_EQ(kept(), pcAddresses(1, 9));
  // A gateway on the segment leaves out its own address only.
  run({"route", "replace", "default", "via", pcAddress(1)});
  EXPECT_EQ(kept(), pcAddresses(2, 10));
  // A default route without a next hop leaves out every address.
  run({"route", "replace", "default", "dev", TestHosts::kPcInterface});
  EXPECT_EQ(kept(), std::vector<std::string>{});
}

TEST_F(ProbeTest, PingsIpv4AndIpv6Printers) {
  const std::string printer = TestHosts::PrinterAddress(1);
  const std::pair<std::string, DWORD> cases[] = {
      {printer, 0},
      {"192.000.002.020", 0},  // leading zeros read as decimal, as typed
      {TestHosts::PrinterAddress6(1), 0},
      {TestHosts::kNobodyAddress, 1},
      {"10.2..3", 3},  // the syntax passes, but no host is named
      {"printer", 3},
  };
  for (const auto& [address, expected] : cases) {
    CPeerAddress peer(address);
    EXPECT_EQ(GetNetProbe().PingHost(peer), expected) << address;
  }
}

TEST_F(ProbeTest, FindsThePrintersHardwareAddressAfterAPing) {
  CPeerAddress printer(TestHosts::PrinterAddress(1));
  // The ping comes first so the printer's hardware address is in the ARP table when it is looked
  // up.
  ASSERT_EQ(GetNetProbe().PingHost(printer), 0u);
  CArpTable arp;
  CMacAddress mac;
  ASSERT_EQ(arp.FindMacAddress(printer, &mac), 0u);
  EXPECT_TRUE(mac.valid());
  EXPECT_EQ(mac.text().size(), 12u);
  // An address that never answered and the printer's IPv6 address are both reported as not found
  // (1).
  EXPECT_EQ(arp.FindMacAddress(CPeerAddress(TestHosts::kNobodyAddress), &mac), 1u);
  EXPECT_EQ(arp.FindMacAddress(CPeerAddress(TestHosts::PrinterAddress6(1)), &mac), 1u);
}

TEST_F(ProbeTest, ResolvesAnAddressTextIntoAPeer) {
  CPeerAddress peer;
  ASSERT_EQ(GetNetProbe().ResolveHostName(TestHosts::PrinterAddress(1), &peer), 0u);
  EXPECT_TRUE(peer.valid());
  EXPECT_EQ(peer.kind(), kPeerIpv4);
  EXPECT_EQ(peer.text(), TestHosts::PrinterAddress(1));
  // The test hosts run IPv4, so its family counts as installed (0).
  EXPECT_EQ(IsAddressFamilyInstalled(AF_INET), 0u);
}

TEST_F(ProbeTest, ReadsTheDeviceTextFromSnmpd) {
  ASSERT_TRUE(StartAgent({"--community", "marrow", "--device-id", kDeviceId}));
  std::string text;
  ASSERT_EQ(AskDeviceId(TestHosts::PrinterAddress(1), &text), 0u);
  EXPECT_EQ(text, kDeviceId);
  // Leading zeros name the same printer.
  ASSERT_EQ(AskDeviceId("192.000.002.020", &text), 0u);
  EXPECT_EQ(text, kDeviceId);
}

TEST_F(ProbeTest, AnotherCommunityWorksOnlyWithTheSetting) {
  ASSERT_TRUE(StartAgent({"--community", "back-office", "--device-id", kDeviceId}));
  std::string text;
  // The agent answers only "back-office" while the setting still gives the community used
  // elsewhere here, so the read fails with 11 and leaves the text empty.
  EXPECT_EQ(AskDeviceId(TestHosts::PrinterAddress(1), &text), 11u);
  EXPECT_EQ(text, "");
  SetCommunity(u"back-office");
  ASSERT_EQ(AskDeviceId(TestHosts::PrinterAddress(1), &text), 0u);
  EXPECT_EQ(text, kDeviceId);
}

TEST_F(ProbeTest, OnlyAValidAnswerCounts) {
  for (const char* mode : {"silent", "error-status", "integer-value", "wrong-request-id", "truncated"}) {
    // Each malformed mode gets its own agent, stopped at the end of the loop before the next mode
    // starts.
    const pid_t agent = hosts().Start("printer1", {KORLA_BIN_DIR "/korla-snmp-agent", "--malformed", mode, "--community", "marrow"});
    ASSERT_GT(agent, 0) << mode;
    // The text starts non-empty to show that a rejected answer clears it rather than leaving it as
    // it was.
    std::string text = "stale";
    EXPECT_EQ(AskDeviceId(TestHosts::PrinterAddress(1), &text), 11u) << mode;
    EXPECT_EQ(text, "") << mode;
    hosts().Stop(agent);
  }
}

TEST_F(ProbeTest, ALongDeviceTextIsKeptWhole) {
  ASSERT_TRUE(StartAgent({"--malformed", "oversized", "--community", "marrow"}));
  std::string text;
  ASSERT_EQ(AskDeviceId(TestHosts::PrinterAddress(1), &text), 0u);
  // All 60000 characters must come back.
  EXPECT_EQ(text, std::string(60000, 'X'));
}

}  // namespace
}  // namespace nimbrel
