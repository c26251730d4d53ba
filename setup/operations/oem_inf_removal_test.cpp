// The product's INF copies found in the INF folder and removed.
#include "setup/operations/oem_inf_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/temp_machine.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Writes INF files into the machine's C:\Windows\inf at the host path machine_.Host gives, and
// checks what RemoveOemInfs left there.
class OemInfRemovalTest : public korla::testing::MachineTest {
 protected:
  void Inf(const char* name, const std::string& text) {
    const fs::path folder = machine_.Host(u"C:\\Windows\\inf");
    fs::create_directories(folder);
    std::ofstream(folder / name) << text;
  }
  bool Exists(const char* name) { return fs::exists(machine_.Host(u"C:\\Windows\\inf") / name); }
};

// oem7 matches in two sections; each section gets a fresh folder scan, so by the [Printer] pass it
// is already gone and is handled once.
TEST_F(OemInfRemovalTest, CopiesWithTheExactEntryGo) {
  Inf("oem5.inf", "[Version]\nClass=Printer\n[Printer]\nQX-T7730N Series=KVT30.GPD\n");
  Inf("oem6.inf", "[Printer]\nQX-T7730N Series=kvt30.gpd\n");
  Inf("oem7.inf", "[DriverName]\nQX-T7730N Series=KVT30.GPD\n[Printer]\nQX-T7730N Series=KVT30.GPD\n");
  Inf("oem8.inf", "[Manufacturer]\nQX-T7730N Series=KVT30.GPD\n");
  EXPECT_EQ(RemoveOemInfs(u"QX-T7730N Series", u""), 0u);  // an empty value removes nothing
  EXPECT_TRUE(Exists("oem5.inf"));
  EXPECT_EQ(RemoveOemInfs(u"QX-T7730N Series", u"KVT30.GPD"), 0u);
  EXPECT_FALSE(Exists("oem5.inf"));
  EXPECT_TRUE(Exists("oem6.inf"));  // letter case counts
  EXPECT_FALSE(Exists("oem7.inf"));
  EXPECT_TRUE(Exists("oem8.inf"));  // not one of the sections looked at
}

// Version 5.0 takes the plain-deletion path, so the PNF beside the INF goes too.
TEST_F(OemInfRemovalTest, WindowsTwoThousandDeletesTheInfAndItsPnf) {
  korla::machine::Facts facts;
  facts.majorVersion = 5;
  facts.minorVersion = 0;
  machine_.SetFacts(facts);
  Inf("oem3.inf", "[Printer.NTx86]\nQX-T7730N Series=KVT30.GPD\n");
  Inf("oem3.PNF", "compiled");
  EXPECT_EQ(RemoveOemInfs(u"QX-T7730N Series", u"KVT30.GPD"), 0u);
  EXPECT_FALSE(Exists("oem3.inf"));
  EXPECT_FALSE(Exists("oem3.PNF"));
}

// An INF folder without oem*.inf makes the first search fail, which returns 3 before any section
// is read.
TEST_F(OemInfRemovalTest, NoCopiesAtAll) {
  fs::create_directories(machine_.Host(u"C:\\Windows\\inf"));
  EXPECT_EQ(RemoveOemInfs(u"QX-T7730N Series", u"KVT30.GPD"), 3u);
}

}  // namespace
}  // namespace setup
