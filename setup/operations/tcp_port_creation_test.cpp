// Ports created through the spooler's TCP/IP monitors: names, numbering and
// the records the monitors keep.
#include "setup/operations/tcp_port_creation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Nimbrel/product_monitor_test_support.h"
#include "platform/spooler/port_records.h"

namespace setup {
namespace {

using nimbrel::testing::kMonitor;

// The monitor DLL the product port tests install, held as a string so c_str() can be passed.
const std::u16string kProductDll(korla::spooler::kProductPortMonitorDll);
constexpr char16_t kStandardXcv[] = u",XcvMonitor Standard TCP/IP Port";

// The buffer starts non-empty so a test sees that AddMonitorPort cleared it; added, when given,
// takes the BOOL result.
std::u16string AddOnProductMonitor(PCWSTR address, BOOL* added = nullptr) {
  WCHAR name[kPortNameChars] = u"unchanged";
  const BOOL ok = AddMonitorPort(address, kMonitor, kProductDll.c_str(), name);
  if (added) *added = ok;
  return name;
}

// The record the Standard TCP/IP Port monitor keeps for a port.
PORT_DATA_1 StandardRecord(const std::u16string& port) {
  // Reads back through "GetConfigInfo" by port name and expects status 0, so a missing port fails
  // the test.
  PORT_DATA_1 config{};
  nimbrel::XcvHandle xcv(kStandardXcv);
  DWORD status = 0;
  EXPECT_TRUE(xcv.Send(nimbrel::kCmdGetConfigInfo, port.c_str(), nimbrel::NameBytes(port.c_str()), &config, sizeof config, &status));
  EXPECT_EQ(status, 0u);
  return config;
}

// Copies without a terminator: the target record must be zeroed and the text shorter than the
// field.
template <std::size_t N>
void Put(WCHAR (&field)[N], std::u16string_view text) {
  std::memcpy(field, text.data(), text.size() * sizeof(WCHAR));
}

// What setup writes for a raw port at `address`, cut as the fields cut.
PORT_DATA_1 ExpectedRecord(std::u16string_view port, std::u16string_view host, std::u16string_view ip) {
  // Zero-initialised so the byte comparison with what FillPortData writes over its zeroed record
  // also matches padding and string tails; cbSize must equal sizeof(PORT_DATA_1) as built here.
  PORT_DATA_1 r{};
  Put(r.sztPortName, port);
  r.dwVersion = 1;
  r.dwProtocol = 1;
  r.cbSize = 964;
  Put(r.sztHostAddress, host);
  Put(r.sztSNMPCommunity, u"marrow");
  Put(r.sztIPAddress, ip);
  r.dwPortNumber = 9100;
  r.dwSNMPEnabled = 1;
  r.dwSNMPDevIndex = 1;
  return r;
}

class ProductPortTest : public nimbrel::testing::ProductMonitorTest {};

// Both ports are for one address, so the second add finds _1 taken and settles on _2; the
// extension's IPv6 flag stays 0.
TEST_F(ProductPortTest, PortsOfOneAddressCountUpAndKeepTheirRecords) {
  EXPECT_EQ(AddOnProductMonitor(u"192.168.1.20"), u"IPP_192.168.1.20_1");
  EXPECT_EQ(AddOnProductMonitor(u"192.168.1.20"), u"IPP_192.168.1.20_2");  // _1 answers 183
  PORT_DATA_1 config;
  PORT_DATA_EXT ext;
  ASSERT_TRUE(nimbrel::testing::ReadPort(u"IPP_192.168.1.20_2", &config, &ext));
  const PORT_DATA_1 expected = ExpectedRecord(u"IPP_192.168.1.20_2", u"192.168.1.20", u"192.168.1.20");
  EXPECT_EQ(std::memcmp(&config, &expected, sizeof config), 0);
  PORT_DATA_EXT expectedExt{};
  Put(expectedExt.sztPortName, u"IPP_192.168.1.20_2");
  expectedExt.dwVersion = 1;
  expectedExt.cbSize = 424;
  Put(expectedExt.sztAddress, u"192.168.1.20");
  EXPECT_EQ(std::memcmp(&ext, &expectedExt, sizeof ext), 0);
}

// An IPv6 address sets dwIsIPv6 and stays whole in the extension and host fields, while the IP
// address field keeps only its first 15 characters.
TEST_F(ProductPortTest, AnIpv6AddressIsFlaggedAndKeptWholeInTheExtension) {
  const std::u16string address = u"2001:db8:1234:5678:9abc:def0:1234:5678";
  const std::u16string port = AddOnProductMonitor(address.c_str());
  ASSERT_EQ(port, u"IPP_" + address + u"_1");
  PORT_DATA_1 config;
  PORT_DATA_EXT ext;
  ASSERT_TRUE(nimbrel::testing::ReadPort(port, &config, &ext));
  EXPECT_EQ(ext.dwIsIPv6, 1u);
  EXPECT_EQ(std::u16string(ext.sztAddress), address);
  EXPECT_EQ(std::u16string(config.sztHostAddress), address);
  EXPECT_EQ(std::u16string(config.sztIPAddress), address.substr(0, 15));
}

// Takes every name from _1 to _99 directly on the monitor, so AddXcvPort runs out of numbers and
// returns 1.
TEST_F(ProductPortTest, EveryNumberTakenGivesFalseAndNoName) {
  nimbrel::XcvHandle xcv(nimbrel::testing::kMonitorXcv);
  for (int n = 1; n <= 99; ++n) {
    const std::string number = std::to_string(n);
    const std::u16string name = u"IPP_10.0.0.9_" + std::u16string(number.begin(), number.end());
    DWORD status = 1;
    ASSERT_TRUE(xcv.Send(nimbrel::kCmdAddPort, name.c_str(), nimbrel::NameBytes(name.c_str()), nullptr, 0, &status));
    ASSERT_EQ(status, 0u);
  }
  BOOL added = TRUE;
  EXPECT_EQ(AddOnProductMonitor(u"10.0.0.9", &added), u"");
  EXPECT_FALSE(added);
}

// Three refusals: a transceive name that does not open, a name the monitor answers with neither
// success nor already-exists, and an address for which no port is added.
TEST_F(ProductPortTest, RefusalsGiveOne) {
  PORT_DATA_1 config{};
  Put(config.sztPortName, u"IPP_10.0.0.1");
  EXPECT_EQ(AddXcvPort(u",XcvMonitor No Such Monitor", &config, nullptr), 1);
  Put(config.sztPortName, u"IPP_10,0");  // a name the monitor refuses
  EXPECT_EQ(AddXcvPort(nimbrel::testing::kMonitorXcv, &config, nullptr), 1);
  BOOL added = TRUE;
  EXPECT_EQ(AddOnProductMonitor(u"a\\b", &added), u"");
  EXPECT_FALSE(added);
}

// The empty monitor name passes the length check but is refused when the monitor is installed, so
// no port is tried and the name is cleared.
TEST_F(ProductPortTest, AMonitorTheSpoolerRefusesAddsNoPort) {
  WCHAR name[kPortNameChars] = u"unchanged";
  EXPECT_FALSE(AddMonitorPort(u"10.0.0.1", u"", kProductDll.c_str(), name));
  EXPECT_EQ(std::u16string(name), u"");
}

class StandardPortTest : public korla::testing::MachineTest {
 protected:
  std::u16string Add(PCWSTR address) {
    WCHAR name[kPortNameChars] = u"unchanged";
    AddStandardTcpPort(address, name);
    return name;
  }
};

// An unused _1 is deleted and made again under the same name; once a printer uses it, the delete
// leaves it, "AddPort" answers already-exists, and _2 is taken.
TEST_F(StandardPortTest, AnUnusedPortIsMadeAgainAndAUsedOneIsPassedOver) {
  ASSERT_EQ(Add(u"192.168.1.20"), u"IPP_192.168.1.20_1");
  EXPECT_EQ(Add(u"192.168.1.20"), u"IPP_192.168.1.20_1");  // deleted and made again
  const PORT_DATA_1 expected = ExpectedRecord(u"IPP_192.168.1.20_1", u"192.168.1.20", u"192.168.1.20");
  const PORT_DATA_1 kept = StandardRecord(u"IPP_192.168.1.20_1");
  EXPECT_EQ(std::memcmp(&kept, &expected, sizeof kept), 0);
  ASSERT_TRUE(nimbrel::testing::AddPrinterOnPort(u"Busy", u"IPP_192.168.1.20_1"));
  EXPECT_EQ(Add(u"192.168.1.20"), u"IPP_192.168.1.20_2");
}

// Whichever way the add fails for this address, portName stays as cleared at the start.
TEST_F(StandardPortTest, NoPortAddedLeavesTheNameEmpty) {
  EXPECT_EQ(Add(u"10,0,0,1"), u"");
}

}  // namespace
}  // namespace setup
