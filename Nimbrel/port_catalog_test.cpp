/*
 * Checks MatchWildcard against a table of patterns and device texts, and CPortCatalog against
 * catalogues written to disk. The catalogue tests cover section order, per-field defaults,
 * first-match lookup, case-sensitive section lookup, and the bounds on PORTS and port numbers.
 * They also cover a catalogue without a Ports section and a missing file. The fixture writes the
 * text and loads it in one step, so each test reads the catalogue through the same profile calls
 * LoadCatalog uses.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Nimbrel/port_catalog.h"
#include "platform/kernel/machine.h"
#include "platform/testing/temp_machine.h"

namespace nimbrel {
namespace {

TEST(MatchWildcard, FindsEachPieceInOrderAnywhereAfterThePrevious) {
  // Each case is a pattern, a device text and the expected result. Patterns carry the quotes that
  // catalogue keys keep.
  const std::tuple<const char16_t*, const char16_t*, BOOL> cases[] = {
      {u"\"*KORLA*QX*\"", u"MFG:KORLA;MDL:QX-T7730N;", TRUE},
      {u"\"*QX*KORLA*\"", u"MFG:KORLA;MDL:QX-T7730N;", FALSE},  // out of order
      {u"\"*korla*\"", u"MFG:KORLA;", FALSE},                  // case-sensitive
      {u"\"***\"", u"anything", FALSE},                         // stars alone match nothing
      {u"\"\"", u"anything", FALSE},
      {u"\"*KORLA*T7730N\"", u"MFG:KORLA;MDL:QX-T7730N;", TRUE},  // text after the last star is a piece too
      {u"\"*KORLA*T9999\"", u"MFG:KORLA;MDL:QX-T7730N;", FALSE},
      {u"\"KORLA\"", u"MFG:KORLA;", TRUE},                        // without a star: the text contains it
      {u"\"*AA*AA*\"", u"AAA", FALSE},                             // pieces do not overlap
      {u"\"*AA*AA*\"", u"AAAA", TRUE},
      {u"\"*KORLA", u"KORLA", TRUE},                                // no closing quote
  };
  // The failure message narrows each UTF-16 unit to a char, which is enough for these ASCII
  // patterns.
  for (const auto& [pattern, device, expected] : cases)
    EXPECT_EQ(MatchWildcard(pattern, device), expected) << std::string(pattern, pattern + std::char_traits<char16_t>::length(pattern));
}

class CatalogTest : public korla::testing::MachineTest {
 protected:
  void WriteCatalog(const char* text) {
    // LoadCatalog gets a bare name, which the profile API looks up in the Windows directory. The
    // file is written at the host path machine_.Host gives for it.
    std::ofstream(machine_.Host(u"C:\\Windows\\Nimbrel.ini")) << text;
    // An ASSERT in this helper ends only the helper on failure; the calling test goes on.
    ASSERT_EQ(catalog_.LoadCatalog(u"Nimbrel.ini"), 0u);
  }
  CPortCatalog catalog_;
};

TEST_F(CatalogTest, ReadsAdaptersInSectionOrderWithTheirDefaults) {
  // The Ports section comes first but is no adapter, so two adapters remain, QX and Generic, in
  // file order.
  WriteCatalog(
      "[Ports]\n\"*KORLA*QX*\"=QX\n\"*KORLA*\"=Generic\n\n"
      "[QX]\nNAME=KORLA QX\nPORTS=2\nPROTOCOL1=LPR\nNAME1=Queue port\nPORTNUMBER1=515\nSNMP1=No\n"
      "Queue1=lp1\nCOMMUNITYNAME1=inside\nLPRDSpool1=1\nNAME2=Raw port\n\n"
      "[Generic]\nNAME=Any printer\nPORTS=1\nSNMP1=?\n");
  ASSERT_EQ(catalog_.adapters().size(), 2u);
  const CAdapterEntry& qx = catalog_.adapters()[0];
  EXPECT_EQ(qx.section, u"QX");
  EXPECT_EQ(qx.name, u"KORLA QX");
  ASSERT_EQ(qx.ports.size(), 2u);
  const CPortEntry& lpr = qx.ports[0];
  EXPECT_EQ(lpr.protocol, u"LPR");
  EXPECT_EQ(lpr.name, u"Queue port");
  EXPECT_EQ(lpr.portNumber, 515u);
  EXPECT_EQ(lpr.snmp, u"No");
  EXPECT_EQ(lpr.queue, u"lp1");
  EXPECT_EQ(lpr.community, u"inside");
  EXPECT_EQ(lpr.doubleSpool, 1u);
  // PORTS=2 with only NAME2: the rest takes the defaults.
  const CPortEntry& raw = qx.ports[1];
  EXPECT_EQ(raw.name, u"Raw port");
  EXPECT_EQ(raw.protocol, u"RAW");
  EXPECT_EQ(raw.portNumber, 9100u);
  EXPECT_EQ(raw.snmp, u"NO");
  EXPECT_EQ(raw.queue, u"");
  EXPECT_EQ(raw.doubleSpool, 0u);
  // The SNMP text is taken as written, with no check against YES or NO.
  EXPECT_EQ(catalog_.adapters()[1].ports[0].snmp, u"?");

  // The first pattern that matches wins.
  EXPECT_EQ(catalog_.FindAdapterForDevice(u"MFG:KORLA;MDL:QX-T7730N;"), u"QX");
  // QX's pattern needs QX after KORLA, so this device falls through to the second pattern.
  EXPECT_EQ(catalog_.FindAdapterForDevice(u"MFG:KORLA;MDL:Other;"), u"Generic");
  EXPECT_EQ(catalog_.FindAdapterForDevice(u"MFG:Elsewhere;"), u"");
  EXPECT_EQ(catalog_.FindAdapterEntry(u"Generic"), &catalog_.adapters()[1]);
  // Section lookup compares exactly, so a different case finds nothing.
  EXPECT_EQ(catalog_.FindAdapterEntry(u"generic"), nullptr);
}

TEST_F(CatalogTest, CountsAndPortNumbersOutsideTheirBoundsKeepTheDefaults) {
  // PORTS is bounded to 0..64. "65" is above it, "-1" and the overflowing texts read as ULONG_MAX,
  // and "many" reads as 0; each leaves no definitions.
  const std::pair<const char*, std::size_t> counts[] = {
      {"2", 2}, {"64", 64}, {"65", 0}, {"-1", 0}, {"4294967295", 0}, {"99999999999", 0}, {"many", 0},
  };
  for (const auto& [ports, definitions] : counts) {
    SCOPED_TRACE(ports);
    // A fresh catalogue for each case, because every load appends to the adapters already read.
    catalog_ = CPortCatalog();
    WriteCatalog((std::string("[QX]\nNAME=KORLA QX\nPORTS=") + ports + "\n").c_str());
    ASSERT_EQ(catalog_.adapters().size(), 1u);
    EXPECT_EQ(catalog_.adapters()[0].ports.size(), definitions);
  }
  // Port numbers are bounded to 1..65535. "0" and "lpr" read as 0 and fall below; "65536", "-1"
  // and the overflow fall above; each keeps 9100.
  const std::pair<const char*, DWORD> portNumbers[] = {
      {"515", 515}, {"1", 1}, {"65535", 65535}, {"65536", 9100}, {"0", 9100}, {"-1", 9100}, {"99999999999", 9100}, {"lpr", 9100},
  };
  for (const auto& [text, taken] : portNumbers) {
    SCOPED_TRACE(text);
    catalog_ = CPortCatalog();
    WriteCatalog((std::string("[QX]\nPORTS=1\nPORTNUMBER1=") + text + "\n").c_str());
    ASSERT_EQ(catalog_.adapters()[0].ports.size(), 1u);
    EXPECT_EQ(catalog_.adapters()[0].ports[0].portNumber, taken);
  }
}

// Adapters load without any lookups, so no device finds an adapter.
TEST_F(CatalogTest, WithoutAPortsSectionNoDeviceHasAnAdapter) {
  WriteCatalog("[QX]\nNAME=KORLA QX\nPORTS=1\n");
  EXPECT_EQ(catalog_.adapters().size(), 1u);
  EXPECT_TRUE(catalog_.lookups().empty());
  EXPECT_EQ(catalog_.FindAdapterForDevice(u"MFG:KORLA;"), u"");
}

TEST_F(CatalogTest, AMissingCatalogIsEmpty) {
  // A missing file is no error: the section list is empty.
  ASSERT_EQ(catalog_.LoadCatalog(u"Nimbrel.ini"), 0u);
  EXPECT_TRUE(catalog_.adapters().empty());
  EXPECT_EQ(catalog_.FindAdapterForDevice(u"MFG:KORLA;"), u"");
}

}  // namespace
}  // namespace nimbrel
