// The driver's printer on a USB port with a virtual USB printer behind it, on
// a machine whose clock runs ten times as fast as a person's.
#pragma once

#include <string>

#include "platform/devices/usb_printer.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {

class UsbPrinterQueueTest : public UiDllTest {
 protected:
  // Starts the virtual printer on USB001 with these state lines and adds
  // the printer "Desk" of the driver on `port`.
  void Attach(const std::string& settings, std::u16string port = u"USB001") {
    machine::Facts facts = machine::GetFacts();
    facts.timeScale = 0.1;
    machine_.SetFacts(facts);
    spec_.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
    spec_.printerInstanceId = u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001";
    spec_.portNumber = 1;
    pid_ = devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec_, settings);
    ASSERT_GT(pid_, 0);
    AddPrinterOn(u"Desk", port);
  }
  void TearDown() override {
    if (pid_ > 0) {
      EXPECT_TRUE(devices::StopVirtualUsbPrinter(pid_));
    }
  }

  void AddPrinterOn(std::u16string name, std::u16string port) {
    std::u16string driver(kDriverName);
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
  }

  devices::UsbPrinterState State() { return devices::ReadUsbPrinterState(spec_.usbInstanceId).value_or(devices::UsbPrinterState{}); }
  std::vector<devices::UsbPrinterWrite> Writes() { return devices::ReadUsbPrinterWrites(spec_.usbInstanceId).value_or(std::vector<devices::UsbPrinterWrite>{}); }

  devices::UsbPrinterSpec spec_;
  int pid_ = -1;
};

}  // namespace korla::ui::testing
