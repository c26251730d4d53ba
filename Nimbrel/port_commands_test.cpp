// The port commands against the spooler's stand-in of the product's port monitor.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "Nimbrel/port_commands.h"
#include "Nimbrel/product_monitor_test_support.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/tcp_ports.h"

namespace nimbrel {
namespace {

using korla::spooler::CopyField;
using korla::spooler::FieldText;
using testing::kMonitorXcv;
using testing::ProductMonitorTest;

struct XcvNameCase {
  const char16_t* server;
  const char16_t* name;
  const char16_t* keyword;
  std::u16string expected;
};

// Each case checks the built text, and that GlobalSize matches the character count in bytes.
TEST(BuildXcvName, NamesTheInterfaceInABlockOfExactlyTheSizeNeeded) {
  const XcvNameCase cases[] = {
      {nullptr, u"IP_10.0.0.5", kXcvPort, u",XcvPort IP_10.0.0.5"},
      {nullptr, u"Standard TCP/IP Port", kXcvMonitor, u",XcvMonitor Standard TCP/IP Port"},
      {u"\\\\server", u"P1", kXcvPort, u"\\\\server\\,XcvPort P1"},
      {nullptr, nullptr, kXcvMonitor, u",XcvMonitor "},
  };
  for (const auto& c : cases) {
    PWSTR xcv = BuildXcvName(c.server, c.name, c.keyword);
    ASSERT_NE(xcv, nullptr);
    EXPECT_EQ(std::u16string(xcv), c.expected);
    // (server + 2, or 1) + keyword + name + 2 characters: the blank and the NUL.
    const std::size_t server = c.server ? std::char_traits<char16_t>::length(c.server) + 2 : 1;
    const std::size_t name = c.name ? std::char_traits<char16_t>::length(c.name) : 0;
    // For example, with no server, name "P1" and XcvMonitor: 1 + 10 + 2 + 2 = 15 characters, 30
    // bytes.
    EXPECT_EQ(GlobalSize(xcv), (server + std::char_traits<char16_t>::length(c.keyword) + name + 2) * sizeof(WCHAR));
    EXPECT_TRUE(FreeGlobalString(xcv));
  }
}

TEST(DupGlobalString, CopiesTheTextWithItsNulAndRefusesNull) {
  PWSTR copy = DupGlobalString(u"IP_1");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"IP_1");
  // (4 + 1) characters × 2 bytes.
  EXPECT_EQ(GlobalSize(copy), 10u);
  EXPECT_TRUE(FreeGlobalString(copy));
  EXPECT_EQ(DupGlobalString(nullptr), nullptr);
  // "PORT_1": 6 characters plus the NUL, 2 bytes each.
  EXPECT_EQ(NameBytes(u"PORT_1"), 14u);
}

// An LPR port record with queue "lp".
PORT_DATA_1 Record(std::u16string_view name, std::u16string_view address) {
  // PortRecord fills the name and both addresses; the record is then switched to LPR on port 515
  // with queue "lp".
  PORT_DATA_1 record = testing::PortRecord(name, address, address);
  record.dwProtocol = PROTOCOL_LPR_TYPE;
  CopyField(record.sztQueue, u"lp");
  record.dwPortNumber = 515;
  return record;
}

// The extension carries a fixed MAC address text, so it can be compared after reading back.
PORT_DATA_EXT Extension(std::u16string_view name) { return testing::PortExtension(name, u"0A1B2C3D4E5F"); }

TEST_F(ProductMonitorTest, CreatesAPortWithBothRecords) {
  const PORT_DATA_1 config = Record(u"IP_192.0.2.20", u"192.0.2.20");
  const PORT_DATA_EXT ext = Extension(u"IP_192.0.2.20");
  // Free before creation, taken after.
  EXPECT_EQ(CheckPortExists(kMonitorXcv, u"IP_192.0.2.20"), 0u);
  ASSERT_EQ(UNI_CreateNetworkPort(kMonitorXcv, config, &ext), 0u);
  EXPECT_EQ(CheckPortExists(kMonitorXcv, u"IP_192.0.2.20"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  PORT_DATA_1 readConfig{};
  PORT_DATA_EXT readExt{};
  ASSERT_TRUE(testing::ReadPort(u"IP_192.0.2.20", &readConfig, &readExt));
  // A byte-wise comparison: the monitor must keep both records exactly as they were sent.
  EXPECT_EQ(std::memcmp(&readConfig, &config, sizeof config), 0);
  EXPECT_EQ(std::memcmp(&readExt, &ext, sizeof ext), 0);
}

TEST_F(ProductMonitorTest, WithoutAnExtensionSendsNoSetConfigExData) {
  // With ext NULL, only PortExists, AddPort and ConfigurePort are sent.
  ASSERT_EQ(UNI_CreateNetworkPort(kMonitorXcv, Record(u"IP_A", u"192.0.2.20"), nullptr), 0u);
  PORT_DATA_1 config{};
  PORT_DATA_EXT ext{};
  ASSERT_TRUE(testing::ReadPort(u"IP_A", &config, &ext));
  EXPECT_EQ(FieldText(config.sztQueue), u"lp");
  EXPECT_EQ(FieldText(ext.sztMACAddress), u"");  // the monitor's new-port extension stays
}

TEST_F(ProductMonitorTest, ReportsTheFirstFailingStep) {
  ASSERT_EQ(UNI_CreateNetworkPort(kMonitorXcv, Record(u"IP_A", u"192.0.2.20"), nullptr), 0u);
  // Taken: the monitor answers the existence check with status 0 and a
  // non-zero output, which creation does not look at; "AddPort" then refuses.
  EXPECT_EQ(UNI_CreateNetworkPort(kMonitorXcv, Record(u"IP_A", u"192.0.2.21"), nullptr), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A record the monitor refuses fails the creation, though the port now exists.
  PORT_DATA_1 bad = Record(u"IP_B", u"192.0.2.21");
  // An unknown protocol is expected to be refused at ConfigurePort, after AddPort has already
  // created IP_B.
  bad.dwProtocol = 7;
  EXPECT_EQ(UNI_CreateNetworkPort(kMonitorXcv, bad, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  PORT_DATA_EXT badExt = Extension(u"IP_C");
  // With the record valid, the zero cbSize makes SetConfigExData the failing step.
  badExt.cbSize = 0;
  EXPECT_EQ(UNI_CreateNetworkPort(kMonitorXcv, Record(u"IP_C", u"192.0.2.22"), &badExt), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A monitor that is not installed: the open's error.
  EXPECT_EQ(UNI_CreateNetworkPort(u",XcvMonitor Nobody", Record(u"IP_D", u"192.0.2.23"), nullptr),
            static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
  // CheckPortExists returns the open's error the same way.
  EXPECT_EQ(CheckPortExists(u",XcvMonitor Nobody", u"IP_D"), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
}

TEST_F(ProductMonitorTest, WritesItsFailuresToTheDebuggerOutput) {
  ASSERT_EQ(UNI_CreateNetworkPort(kMonitorXcv, Record(u"IP_A", u"192.0.2.20"), nullptr), 0u);
  // A second creation of IP_A fails at AddPort and writes "Error adding port".
  UNI_CreateNetworkPort(kMonitorXcv, Record(u"IP_A", u"192.0.2.20"), nullptr);
  // An unknown monitor fails the open, which writes its message with the error code.
  UNI_CreateNetworkPort(u",XcvMonitor Nobody", Record(u"IP_A", u"192.0.2.20"), nullptr);
  // The debugger output is read back from the log file the machine writes it to.
  std::ifstream log(korla::machine::DebugLogPath());
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("UNI_CreateNetworkPort: Error adding port"), std::string::npos);
  EXPECT_NE(text.find("UNI_CreateNetworkPort: Couldn't Open Printer " + std::to_string(ERROR_UNKNOWN_PRINT_MONITOR)),
            std::string::npos);
}

}  // namespace
}  // namespace nimbrel
