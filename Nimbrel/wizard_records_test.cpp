// The records the add-port wizard's Finish page sends, field by field and
// byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "Nimbrel/product_monitor_test_support.h"
#include "Nimbrel/wizard_records.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/testing/temp_machine.h"

namespace nimbrel {
namespace {

using korla::spooler::CopyField;

// The records with what every wizard port has: its name, version and size,
// the community setting's default, SNMP on with device index 1.
PORT_DATA_1 BaseConfig(std::u16string_view name) { return testing::PortRecord(name, u"", u""); }
// The expected extension record, before a case adds its address, IPv6 flag or MAC.
PORT_DATA_EXT BaseExt(std::u16string_view name) { return testing::PortExtension(name, u""); }

// Each setting of this entry tests one rule: port 9100 must become 515, lower-case "no" must still
// turn SNMP off, and the queue, community and double-spool flag must be copied.
CPortEntry LprEntry() {
  CPortEntry entry;
  entry.name = u"Queue port";
  entry.protocol = u"LPR";
  entry.portNumber = 9100;  // LPR takes 515 whatever the catalogue says
  entry.snmp = u"no";
  entry.queue = u"lp1";
  entry.community = u"inside";
  entry.doubleSpool = 1;
  return entry;
}

class WizardRecords : public korla::testing::MachineTest {};

// Each case pairs a WizardPort with the two records expected from it, and BuildWizardRecords must
// produce both exactly, byte for byte.
TEST_F(WizardRecords, AreBuiltFromWhatTheWizardFound) {
  struct Case {
    const char* what;
    WizardPort port;
    PORT_DATA_1 config;
    PORT_DATA_EXT ext;
  };
  std::vector<Case> cases;
  {
    // Without an entry the records keep their defaults. The dotted IPv4 address goes to both the
    // host and the IP fields, and the MAC goes to the extension record.
    Case c{"IPv4, no port entry", {}, BaseConfig(u"IP_A"), BaseExt(u"IP_A")};
    c.port.portName = u"IP_A";
    c.port.hostText = c.port.addressText = u"192.0.2.20";
    c.port.mac = u"0A1B2C3D4E5F";
    c.port.deviceIndex = 4;  // taken only with a port entry
    CopyField(c.config.sztHostAddress, u"192.0.2.20");
    CopyField(c.config.sztIPAddress, u"192.0.2.20");
    CopyField(c.ext.sztMACAddress, u"0A1B2C3D4E5F");
    cases.push_back(c);
  }
  {
    // The typed host name goes to the host-address field and the resolved IPv4 address to the
    // IP-address field. The LPR entry overrides the defaults, and its device index 2 is taken.
    Case c{"host name resolved, LPR entry", {}, BaseConfig(u"Office"), BaseExt(u"Office")};
    c.port.portName = u"Office";
    c.port.hostText = u"printer.example";
    c.port.addressText = u"192.0.2.21";
    c.port.entry = LprEntry();
    c.port.deviceIndex = 2;
    CopyField(c.config.sztHostAddress, u"printer.example");
    CopyField(c.config.sztIPAddress, u"192.0.2.21");
    c.config.dwProtocol = PROTOCOL_LPR_TYPE;
    CopyField(c.config.sztSNMPCommunity, u"inside");
    c.config.dwDoubleSpool = 1;
    CopyField(c.config.sztQueue, u"lp1");
    c.config.dwPortNumber = 515;
    c.config.dwSNMPEnabled = 0;  // "no" in any case
    c.config.dwSNMPDevIndex = 2;
    cases.push_back(c);
  }
  {
    // The printer missed the first ping: the name stays the address, whole
    // in the host-address field, and the 15-character IPv4 field stays empty.
    Case c{"host name kept as the address", {}, BaseConfig(u"Office"), BaseExt(u"Office")};
    c.port.portName = u"Office";
    c.port.hostText = c.port.addressText = u"office-printer-second-floor";
    CopyField(c.config.sztHostAddress, u"office-printer-second-floor");
    cases.push_back(c);
  }
  {
    // With the SNMP text "?", which is not "No", SNMP stays on. The entry's port number 9101 is
    // expected in the record, and the address goes only to the extension record, with the IPv6
    // flag set.
    Case c{"IPv6, RAW entry with SNMP \"?\"", {}, BaseConfig(u"IP_V6"), BaseExt(u"IP_V6")};
    c.port.portName = u"IP_V6";
    c.port.hostText = c.port.addressText = u"2001:db8::20";
    c.port.ipv6 = true;
    CPortEntry raw;
    raw.name = u"Raw";
    raw.snmp = u"?";
    raw.portNumber = 9101;
    c.port.entry = raw;
    CopyField(c.config.sztHostAddress, u"2001:db8::20");
    c.config.dwPortNumber = 9101;
    CopyField(c.ext.sztAddress, u"2001:db8::20");
    c.ext.dwIsIPv6 = 1;
    cases.push_back(c);
  }
  // The outputs are filled with 0xCC first, so a field BuildWizardRecords fails to write shows up
  // as a difference instead of passing by chance as zero.
  for (const auto& c : cases) {
    PORT_DATA_1 config;
    PORT_DATA_EXT ext;
    std::memset(&config, 0xCC, sizeof config);
    std::memset(&ext, 0xCC, sizeof ext);
    BuildWizardRecords(c.port, &config, &ext);
    EXPECT_EQ(std::memcmp(&config, &c.config, sizeof config), 0) << c.what;
    EXPECT_EQ(std::memcmp(&ext, &c.ext, sizeof ext), 0) << c.what;
  }
}

// The custom settings are read back twice: first as LPR with a queue, double spool and SNMP off,
// then switched to RAW with SNMP on.
TEST(PortEntryFromRecord, TakesTheCustomSettings) {
  PORT_DATA_1 config = BaseConfig(u"IP_A");
  config.dwProtocol = PROTOCOL_LPR_TYPE;
  config.dwPortNumber = 515;
  CopyField(config.sztQueue, u"lp2");
  config.dwDoubleSpool = 1;
  config.dwSNMPEnabled = 0;
  const CPortEntry entry = PortEntryFromRecord(config);
  EXPECT_EQ(entry.protocol, u"LPR");
  EXPECT_EQ(entry.portNumber, 515u);
  EXPECT_EQ(entry.queue, u"lp2");
  EXPECT_EQ(entry.doubleSpool, 1u);
  EXPECT_EQ(entry.snmp, u"No");
  // The community comes from the record as BaseConfig built it, so this checks the default that
  // the test support writes.
  EXPECT_EQ(entry.community, u"marrow");
  // The record's port name is not taken into the entry's name.
  EXPECT_EQ(entry.name, u"");
  config.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  config.dwSNMPEnabled = 1;
  EXPECT_EQ(PortEntryFromRecord(config).protocol, u"RAW");
  EXPECT_EQ(PortEntryFromRecord(config).snmp, u"Yes");
}

}  // namespace
}  // namespace nimbrel
