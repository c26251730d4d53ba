// The reachability check between test hosts: the SNMP GET to the address the
// USB printer reports, the SLP request that follows when the GET fails, and
// the replies that count.
#include "Aerobind/reachability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Aerobind/slp_attribute.h"
#include "platform/devices/usb_printer.h"
#include "platform/net/testing/winsock_network_test.h"

namespace aerobind {
namespace {

using korla::testing::TestHosts;

// The device instance id the virtual printer is registered under and whose writes AddressQueries
// reads.
const std::u16string kUsbId = u"USB\\VID_ABCD&PID_0001\\1";

class ReachabilityTest : public korla::testing::WinsockNetworkTest {
 protected:
  ReachabilityTest() : WinsockNetworkTest(2) {}
  // usbPrinter_ stays -1 unless AttachUsbPrinter started a printer, so only a started printer is
  // stopped.
  void TearDown() override {
    if (usbPrinter_ > 0) {
      EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(usbPrinter_));
    }
    WinsockNetworkTest::TearDown();
  }
  // The USB printer on USB007 reporting these two addresses.
  void AttachUsbPrinter(const std::string& address, const std::string& address2) {
    korla::devices::UsbPrinterSpec spec;
    spec.usbInstanceId = kUsbId;
    // Port 7 is the one the tests name as USB007.
    spec.portNumber = 7;
    usbPrinter_ = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec,
                                                          "address=" + address + "\naddress2=" + address2 + "\n");
    ASSERT_GT(usbPrinter_, 0);
  }
  // Counts the writes the code made to the virtual printer; the tests take each as one address
  // query, and a failed read counts as none.
  std::size_t AddressQueries() { return korla::devices::ReadUsbPrinterWrites(kUsbId).value_or(std::vector<korla::devices::UsbPrinterWrite>{}).size(); }
  void StartSnmpAgent(int printer, std::vector<std::string> options = {}) {
    // The agent's path goes first as the program name; an ASSERT here ends only this helper, not
    // the test.
    options.insert(options.begin(), KORLA_BIN_DIR "/korla-snmp-agent");
    ASSERT_GT(hosts().Start("printer" + std::to_string(printer), options), 0);
  }
  void StartSlpResponder(int printer, std::vector<std::string> options) {
    options.insert(options.begin(), KORLA_BIN_DIR "/korla-slp-responder");
    ASSERT_GT(hosts().Start("printer" + std::to_string(printer), options), 0);
  }
  int usbPrinter_ = -1;
};

TEST_F(ReachabilityTest, AnAnsweredGetMakesThePrinterReachableWithoutSlp) {
  StartSnmpAgent(1);
  AttachUsbPrinter(TestHosts::PrinterAddress(1), "not asked for");
  EXPECT_TRUE(VerifyPrinterReachable(u"USB007"));
  EXPECT_EQ(AddressQueries(), 1u);  // the second address, for SLP, was never asked
}

TEST_F(ReachabilityTest, NoSuchNameLeadsToSlp) {
  // --long-lengths makes the agent answer with an error status, as the expected 2 shows, so the
  // check must go on to SLP.
  StartSnmpAgent(1, {"--long-lengths"});
  StartSlpResponder(1, {"--address", TestHosts::PrinterAddress(1)});
  EXPECT_EQ(SnmpGetIfPhysAddress(TestHosts::PrinterAddress(1).c_str()), 2);
  AttachUsbPrinter(TestHosts::PrinterAddress(1), TestHosts::PrinterAddress(1));
  EXPECT_TRUE(VerifyPrinterReachable(u"USB007"));
  EXPECT_EQ(AddressQueries(), 2u);
}

TEST_F(ReachabilityTest, OnlyAddressLiteralsOverUdpAreAsked) {
  StartSnmpAgent(1);
  // Plain IPv4 and IPv6 literals are asked; a transport prefix, a port suffix, a path, a host name
  // and empty text are each refused with 1.
  EXPECT_EQ(SnmpGetIfPhysAddress(TestHosts::PrinterAddress(1).c_str()), 0);
  EXPECT_EQ(SnmpGetIfPhysAddress(TestHosts::PrinterAddress6(1).c_str()), 0);
  for (const std::string& peer : {"udp:" + TestHosts::PrinterAddress(1), "tcp:" + TestHosts::PrinterAddress(1),
                                  TestHosts::PrinterAddress(1) + ":161", std::string("/tmp/agent"), std::string("printer1"),
                                  std::string("")})
    EXPECT_EQ(SnmpGetIfPhysAddress(peer.c_str()), 1) << peer;
}

TEST_F(ReachabilityTest, SlpRepliesNameThePrinterExactly) {
  StartSlpResponder(1, {"--address", "192.168.1.20"});
  EXPECT_EQ(SlpFindPrinter("192.168.1.20"), 0);
  EXPECT_EQ(SlpFindPrinter("192.168.1.2"), 1);  // a prefix of the value is no match
}

TEST_F(ReachabilityTest, TheMatchingOneOfTwoRespondersCounts) {
  StartSlpResponder(1, {"--address", TestHosts::PrinterAddress(1)});
  StartSlpResponder(2, {"--address", TestHosts::PrinterAddress(2)});
  // Printer 1's reply is skipped and the wait goes on until printer 2's matching one arrives.
  EXPECT_EQ(SlpFindPrinter(TestHosts::PrinterAddress(2).c_str()), 0);
}

TEST_F(ReachabilityTest, RepliesWithoutTheTagOrToAnotherRequestAreSkipped) {
  StartSlpResponder(1, {"--attributes", "(printer-name=Printer 1)"});
  StartSlpResponder(2, {"--address", TestHosts::PrinterAddress(2), "--malformed", "wrong-xid"});
  // Printer 1 sends no x-ip-addr at all, so even an empty expected value does not match; printer
  // 2's reply carries another transaction id and fails the header check.
  EXPECT_EQ(SlpFindPrinter(""), 1);
  EXPECT_EQ(SlpFindPrinter(TestHosts::PrinterAddress(2).c_str()), 1);
}

TEST_F(ReachabilityTest, SilenceIsUnreachable) {
  // No agent answers at kNobodyAddress, so the GET times out and SLP runs with the second address;
  // no responder is started, so nothing matches.
  AttachUsbPrinter(TestHosts::kNobodyAddress, TestHosts::PrinterAddress(1));
  EXPECT_FALSE(VerifyPrinterReachable(u"USB007"));
  EXPECT_EQ(AddressQueries(), 2u);
  EXPECT_FALSE(VerifyPrinterReachable(u"USB009"));  // no printer on the port: nothing to ask
}

}  // namespace
}  // namespace aerobind
