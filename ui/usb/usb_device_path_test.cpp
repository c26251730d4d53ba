#include "ui/usb/usb_device_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/devices/usb_printer.h"
#include "platform/testing/temp_machine.h"
#include "platform/win32.h"

namespace korla::ui {
namespace {

constexpr char16_t kParameters[] =
    u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\\"
    u"##?#usb#vid_0000&pid_0000#0002#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\#\\Device Parameters";

class UsbDevicePathTest : public korla::testing::MachineTest {
 protected:
  static void Plug(std::u16string instance, DWORD port, std::u16string device = u"VID_0000&PID_0000") {
    devices::UsbPrinterSpec spec;
    spec.usbInstanceId = u"USB\\" + device + u"\\" + instance;
    spec.portNumber = port;
    ASSERT_TRUE(devices::PlugUsbPrinter(spec));
  }
  static std::u16string Find(std::u16string port, bool expected = true) {
    WCHAR path[MAX_PATH] = {u'x'};
    EXPECT_EQ(GetUsbDevicePath(port.c_str(), path), expected);
    return path;
  }
  // SetupAPI gives interface paths in lower case.
  static std::u16string PathOf(std::u16string instance) {
    return u"\\\\?\\usb#vid_0000&pid_0000#" + instance + u"#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
  }
};

TEST_F(UsbDevicePathTest, PortNamesMatchTheStoredNumbers) {
  Plug(u"0001", 1);
  Plug(u"0007", 7);
  Plug(u"1234", 1234);
  EXPECT_EQ(Find(u"usb001"), PathOf(u"0001"));
  EXPECT_EQ(Find(u"USB007"), PathOf(u"0007"));
  EXPECT_EQ(Find(u"USB1234"), PathOf(u"1234"));
  for (const char16_t* other : {u"USB7", u"USB002", u"LPT1:", u"IP_192.0.2.10"}) EXPECT_EQ(Find(other, false), u"");
}

TEST_F(UsbDevicePathTest, FirstOfTwoWithOnePortWins) {
  Plug(u"0001", 3);
  Plug(u"0002", 3);
  EXPECT_EQ(Find(u"USB003"), PathOf(u"0001"));
}

TEST_F(UsbDevicePathTest, InterfacesOfTheDot4StackAreSkipped) {
  Plug(u"0001", 4, u"DOT4");
  EXPECT_EQ(Find(u"USB004", false), u"");
  Plug(u"0002", 4);
  EXPECT_EQ(Find(u"USB004"), PathOf(u"0002"));
}

TEST_F(UsbDevicePathTest, AbsentPrintersAndMissingParametersAreSkippedWithoutMakingKeys) {
  EXPECT_EQ(Find(u"USB001", false), u"");
  Plug(u"0001", 1);
  Plug(u"0002", 1);
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kParameters), ERROR_SUCCESS);
  devices::UsbPrinterSpec first;
  first.usbInstanceId = u"USB\\VID_0000&PID_0000\\0001";
  ASSERT_TRUE(devices::UnplugUsbPrinter(first));
  EXPECT_EQ(Find(u"USB001", false), u"");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kParameters, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace korla::ui
