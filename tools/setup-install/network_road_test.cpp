// korla-setup-install's network road as a person runs it: the package's
// setup.exe searches the network of test hosts, the printer at the address
// is chosen and installed on a port of the product's monitor; then the
// product's port wizard, from where setup put it, is reached through
// korla-machine's port commands, and the system's monitors answer as
// monitors without port dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "platform/kernel/text.h"
#include "platform/net/testing/test_hosts.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/win32.h"

namespace {

namespace automation = korla::automation;
using korla::testing::Ran;
using korla::testing::TestHosts;

constexpr char kPackage[] = "C:\\KVT30 Package";
constexpr char kProductMonitor[] = "KORLA QX TCP/IP Port";
// Machine milliseconds the test waits for a dialog: generous, so that a busy machine never runs into it.
constexpr DWORD kDialogTime = 300000;

class NetworkRoadTest : public korla::testing::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    korla::machine::Facts facts;
    facts.timeScale = 0.5;  // the finished page stays 1.5 s: long enough to be seen
    machine_.SetFacts(facts);
    std::filesystem::copy(SETUP_PACKAGE_DIR, machine_.Host(korla::text::Utf8ToUtf16(kPackage)), std::filesystem::copy_options::recursive);
    ASSERT_GT(hosts().Start("printer1", {KORLA_BIN_DIR "/korla-slp-responder", "--name", "Office", "--device-id",
                                         "MFG:KORLA;MDL:QX-T7730N Series;", "--reply-size", "100"}),
              0);
  }
  static Ran Machine(const std::vector<std::string>& args) {
    std::vector<std::string> line = {KORLA_BIN_DIR "/korla-machine"};
    line.insert(line.end(), args.begin(), args.end());
    return korla::testing::Run(line);
  }
  // Runs a korla-machine port command whose dialog shows meanwhile: a picture
  // of the dialog is kept, and Cancel closes it; what the command said.
  static Ran CancelDialog(const std::vector<std::string>& command, const char16_t* title, const char* picture) {
    auto ran = std::async(std::launch::async, [&] { return Machine(command); });
    HWND dialog = nullptr;
    automation::WaitFor(
        [&] {
          for (const auto& window : automation::ListWindows())
            if (window.visible && window.text == title) dialog = window.handle;
          return dialog || ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        kDialogTime);
    EXPECT_NE(dialog, nullptr) << korla::text::Utf16ToUtf8(title);
    if (dialog) {
      std::filesystem::create_directories(KORLA_PICTURE_DIR);
      EXPECT_TRUE(automation::Settle(dialog, kDialogTime));
      EXPECT_TRUE(automation::SavePicture(dialog, std::filesystem::path(KORLA_PICTURE_DIR) / picture));
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    }
    return ran.get();
  }

  korla::testing::TempMachine machine_;
};

TEST_F(NetworkRoadTest, InstallsThePrinterAtTheAddressAndItsPortsReachTheProductsWizard) {
  const std::string address = TestHosts::PrinterAddress(1);
  const std::string port = "IPP_" + address + "_1";
  const auto pictures = std::filesystem::path(KORLA_PICTURE_DIR) / "setup";
  const Ran missing = korla::testing::Run({KORLA_BIN_DIR "/korla-setup-install", "--network", "192.0.2.77", kPackage});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("the search found no printer at 192.0.2.77 (found: " + address + ")"), std::string::npos) << missing.err;

  const Ran installed = korla::testing::Run({KORLA_BIN_DIR "/korla-setup-install", "--network", address, kPackage, pictures.string()});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  EXPECT_NE(installed.out.find("chosen KORLA QX-T7730N Series 0000 at " + address + "\n"), std::string::npos) << installed.out;
  EXPECT_NE(installed.out.find("finished\n"), std::string::npos) << installed.out;
  for (const char* page : {"network-printers.png", "install-page.png", "install-finished.png"})
    EXPECT_TRUE(std::filesystem::exists(pictures / page)) << page;
  const Ran printers = Machine({"printers"});
  EXPECT_NE(printers.out.find(port), std::string::npos) << printers.out;

  // The product's monitor opens Nimbrel's dialogs; Cancel is the person's answer.
  const Ran added = CancelDialog({"add-port", kProductMonitor}, u"Add Network Printer Port", "add-port-wizard.png");
  EXPECT_EQ(added.exitCode, 1);
  EXPECT_NE(added.err.find("(Windows error " + std::to_string(ERROR_CANCELLED) + ")"), std::string::npos) << added.err;
  // The configure dialog reports success whichever button closes it.
  const Ran configured = CancelDialog({"configure-port", port}, u"Configure Port", "configure-port.png");
  EXPECT_EQ(configured.exitCode, 0) << configured.err;

  // The system's monitors have no port dialogs here; the error says which monitor has.
  for (const std::vector<std::string>& command : {std::vector<std::string>{"add-port", "Standard TCP/IP Port"},
                                                  std::vector<std::string>{"configure-port", "USB001"}}) {
    const Ran refused = Machine(command);
    EXPECT_EQ(refused.exitCode, 1) << command[1];
    EXPECT_NE(refused.err.find("(Windows error " + std::to_string(ERROR_NOT_SUPPORTED) + ")"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(std::string("only \"") + kProductMonitor + "\" has them"), std::string::npos) << refused.err;
  }
}

}  // namespace
