/*
 * Tests InstallPrinter on a temporary machine set up by MachineTest. One test checks a full
 * install by asking the spooler for the printer's driver record. Another checks the errors of the
 * printer-properties command. A third checks that a build folder without driver files fails and
 * names the staging step.
 */
#include "tools/machine/install_printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/spooler/winspool.h"
#include "platform/testing/temp_machine.h"
#include "tools/machine/printer_properties.h"

namespace {

class InstallPrinterTest : public korla::testing::MachineTest {};

TEST_F(InstallPrinterTest, DriverAndPrinterAreInstalledThroughTheSpooler) {
  // The machine is fresh, so the port is named IP_ plus the host with no number suffix for port
  // 9100, and the printer becomes the default.
  const auto installed = korla::tools::InstallPrinter({u"KORLA QX-T7730N Series 0000", u"127.0.0.1", 9100, KORLA_BIN_DIR});
  EXPECT_EQ(installed.port, u"IP_127.0.0.1");
  EXPECT_TRUE(installed.isDefault);

  HANDLE printer = nullptr;
  std::u16string name = u"KORLA QX-T7730N Series 0000";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DWORD needed = 0;
  // The first call only learns the size, as in the spooler's two-call protocol; the second fills
  // the buffer.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed));
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  EXPECT_EQ(std::u16string(driver->pName), korla::tools::kModelName);
  // The renderer and the user interface were copied into the driver directory.
  for (const char16_t* path : {driver->pDriverPath, driver->pConfigFile}) {
    // MapPath turns the machine's Windows path into the host file that holds it.
    auto host = korla::machine::MapPath(path);
    ASSERT_TRUE(host);
    EXPECT_TRUE(std::filesystem::is_regular_file(*host)) << host->string();
  }
  ClosePrinter(printer);
}

// The driver's device sheet has no page yet: the command says so; an unknown
// printer and a missing name are told apart.
TEST_F(InstallPrinterTest, PrinterPropertiesNameWhatCannotBeShown) {
  korla::tools::InstallPrinter({u"KORLA QX-T7730N Series 0000", u"127.0.0.1", 9100, KORLA_BIN_DIR});
  struct Case {
    std::vector<std::string> args;
    // A case whose said is empty expects std::invalid_argument. The other cases expect a
    // std::runtime_error whose text contains said.
    const char* said;  // in the error; empty for words the command does not take
  };
  for (const Case& c : {Case{{"printer-properties", "KORLA QX-T7730N Series 0000"}, "shows no printer properties"},
                        Case{{"printer-properties", "Nowhere"}, "cannot open printer \"Nowhere\""},
                        Case{{"printer-properties"}, ""}}) {
    std::ostringstream out;
    try {
      korla::machine_tool::ShowPrinterProperties(c.args, out);
      ADD_FAILURE() << "no error for " << c.args.size() << " words";
    } catch (const std::invalid_argument&) {
      // Only the case with an empty said may end in std::invalid_argument.
      EXPECT_EQ(*c.said, '\0') << "taken as bad words: " << c.said;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

TEST_F(InstallPrinterTest, AMissingBuildFolderNamesTheFailedStep) {
  try {
    // This folder does not exist, so staging the first driver file fails before anything reaches
    // the spooler.
    korla::tools::InstallPrinter({u"P", u"127.0.0.1", 9100, machine_.root() / "no-build"});
    FAIL() << "installed without driver files";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("staging mq4870dr.dll"), std::string::npos) << e.what();
  }
}

}  // namespace
