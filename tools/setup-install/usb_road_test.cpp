// korla-setup-install on the USB road with the printer attached: the
// package's setup.exe installs the printer, and a package whose driver cannot
// be installed stops with its message, told by the tool, and no printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/text.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"

namespace {

using korla::testing::Ran;

constexpr char kPackage[] = "C:\\KVT30 Package";
constexpr char kModel[] = "KORLA QX-T7730N Series";

class UsbRoadTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    korla::machine::Facts facts;
    facts.timeScale = 0.5;
    machine_.SetFacts(facts);
    std::filesystem::copy(SETUP_PACKAGE_DIR, Package(), std::filesystem::copy_options::recursive);
    korla::devices::UsbPrinterSpec printer;
    printer.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
    printer.printerInstanceId = u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001";
    printerPid_ = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, printer);
    ASSERT_GT(printerPid_, 0);
  }
  void TearDown() override {
    if (printerPid_ > 0) {
      EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(printerPid_));
    }
  }
  std::filesystem::path Package() const { return machine_.Host(korla::text::Utf8ToUtf16(kPackage)); }
  static Ran Printers() { return korla::testing::Run({KORLA_BIN_DIR "/korla-machine", "printers"}); }

  int printerPid_ = -1;
};

TEST_F(UsbRoadTest, InstallsThePrinterAttached) {
  const Ran installed = korla::testing::Run({KORLA_BIN_DIR "/korla-setup-install", kPackage});
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  EXPECT_NE(installed.out.find("finished\n"), std::string::npos) << installed.out;
  EXPECT_NE(Printers().out.find(kModel), std::string::npos);
}

// A printer INF that names no device: DIFx finds none for it although the
// printer is attached, so its driver is not installed and setup says so
// instead of "The installation is complete.".
TEST_F(UsbRoadTest, APackageWhoseDriverIsNotInstalledStopsWithItsMessage) {
  std::ofstream(Package() / "Driver" / "KVT30.inf", std::ios::trunc) << "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n";
  const Ran installed = korla::testing::Run({KORLA_BIN_DIR "/korla-setup-install", kPackage});
  EXPECT_EQ(installed.exitCode, 1) << installed.out << installed.err;
  EXPECT_EQ(installed.out.find("finished\n"), std::string::npos) << installed.out;
  EXPECT_NE(installed.err.find("korla-setup-install: setup stopped the install with the message \"KVT30.inf: the driver was not "
                               "installed: it fits no device of the printer attached.\""),
            std::string::npos)
      << installed.err;
  EXPECT_EQ(Printers().out.find(kModel), std::string::npos);
}

}  // namespace
