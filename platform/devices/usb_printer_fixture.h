// Tests with one virtual USB printer attached to a fresh machine: its device
// path as a program finds it, its device file, and the command frames the
// printer answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/setupapi.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/files.h"
#include "platform/testing/temp_machine.h"

namespace korla::devices::testing {

inline const std::string kPrefix = "\x1b%-12345X@PJL ENTER LANGUAGE=ACL\r\n";
inline const std::string kExit = "\x1b%-12345X";

// The 16-byte header of a command frame.
inline std::string Header(unsigned char command, unsigned parameter) {
  std::string h(16, '\0');
  h[1] = static_cast<char>(0xAC);
  h[2] = static_cast<char>(0xFF);
  h[3] = static_cast<char>(command);
  h[4] = static_cast<char>(parameter >> 8);
  h[5] = static_cast<char>(parameter & 0xFF);
  return h;
}

inline std::string Frame(unsigned char command, unsigned parameter) { return kPrefix + Header(command, parameter) + kExit; }

class UsbPrinterTest : public korla::testing::MachineTest {
 protected:
  // Attaches the printer with these state lines on a machine whose clock runs at `timeScale`.
  void Attach(const std::string& settings, double timeScale = 1.0) {
    machine::Facts facts;
    facts.timeScale = timeScale;
    machine_.SetFacts(facts);
    spec_.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
    spec_.printerInstanceId = u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB007";
    spec_.portNumber = 7;
    pid_ = StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec_, settings);
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override {
    if (pid_ > 0) {
      EXPECT_TRUE(StopVirtualUsbPrinter(pid_));
    }
  }

  // The device path of the first present USB printing interface, as a program finds it.
  std::u16string DevicePath() {
    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVICE_INTERFACE_DATA itf{sizeof itf, {}, 0, 0};
    std::u16string path;
    if (SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &itf)) {
      DWORD size = 0;
      SetupDiGetDeviceInterfaceDetailW(set, &itf, nullptr, 0, &size, nullptr);
      std::vector<std::byte> buffer(size);
      auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
      detail->cbSize = sizeof *detail;
      if (SetupDiGetDeviceInterfaceDetailW(set, &itf, detail, size, nullptr, nullptr)) path = detail->DevicePath;
    }
    SetupDiDestroyDeviceInfoList(set);
    return path;
  }

  HANDLE Open(DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(DevicePath().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
  }

  static void Write(HANDLE device, const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(device, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
  }

  static std::string Read(HANDLE device, DWORD size) {
    std::string buffer(size, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(device, buffer.data(), size, &got, nullptr));
    buffer.resize(got);
    return buffer;
  }

  UsbPrinterSpec spec_;
  int pid_ = -1;
};

}  // namespace korla::devices::testing
