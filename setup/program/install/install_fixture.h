// Tests' side of an installation through setup.exe: the installer driven
// from its first page to the finished page, and what the machine holds then.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/devices/usb_printer.h"
#include "platform/testing/spawn.h"
#include "setup/program/install/install_checks.h"
#include "setup/program/setup_app_fixture.h"

namespace setup::testing {

inline constexpr int kUsbChoice = 1011;

class SetupInstallTest : public SetupAppTest {
 protected:
  void SetUp() override {
    SetupAppTest::SetUp();
    auto facts = Facts();
    facts.timeScale = kInstallTimeScale;
    SetFacts(facts);
  }
  void TearDown() override {
    SetupAppTest::TearDown();
    if (printerPid_ > 0) {
      EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(printerPid_));
    }
  }
  void UseWindowsXp() { UseWindows(5, 1, 2600); }
  // The multifunction variant's package in place of the printer-only one, and
  // its virtual device with scanner, fax and web-server interfaces.
  void UseMultifunctionPackage() {
    UsePackage(SETUP_MFP_PACKAGE_DIR);
    printer_.multifunction = true;
  }
  // The virtual printer of the model on USB001.
  void AttachPrinter() {
    printer_.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
    printer_.printerInstanceId = u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001";
    printer_.portNumber = 1;
    printerPid_ = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, printer_);
    ASSERT_GT(printerPid_, 0);
  }
  // Starts setup and presses Install for a USB printer on the choice page;
  // the frame once the install page shows.
  HWND StartUsbInstall() {
    setup_ = Start(u"");
    HWND frame = ChoicePageOf(setup_);
    EXPECT_NE(frame, nullptr);
    if (!frame) return nullptr;
    EXPECT_TRUE(automation::Click(frame, kUsbChoice));
    EXPECT_TRUE(automation::Click(frame, kInstallButton));
    return frame;
  }
  // Answers setup's question about the printer that is not attached with Yes,
  // as a person going on without one does; whether the install page shows.
  bool GoOnWithoutPrinter(HWND frame) {
    HWND question = MessageBoxOf(setup_);
    return question && automation::AnswerMessageBox(question, IDYES) && WaitForInstallPage(frame);
  }

  korla::devices::UsbPrinterSpec printer_;
  int printerPid_ = -1;
  HANDLE setup_ = nullptr;
};

}  // namespace setup::testing
