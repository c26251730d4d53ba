// USB ports of the package's printers from the device tree, and the
// installed printer on a USB port.
#include "setup/operations/usb_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Nimbrel/product_monitor_test_support.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/usb_printer.h"
#include "setup/operations/package_fixture.h"

namespace setup {
namespace {

// Two prefixes for one vendor. "usb\vid_abcd" matches all of its ids in any case, and the second
// matches only product 0002. So a PID_0002 id matches both, and the later entry, Model B, names
// the model. "&amp;" is the XML escape, so the prefix itself holds a single '&'.
constexpr char kConfig[] = R"(<?xml version="1.0" encoding="utf-8"?>
<SERTUP_INFO><USB>
  <USB_Info ID="Model A">usb\vid_abcd</USB_Info>
  <USB_Info ID="Model B">USB\VID_ABCD&amp;PID_0002</USB_Info>
</USB></SERTUP_INFO>)";

class UsbPortsTest : public testing::PackageTest {
 protected:
  void SetUp() override { LoadConfig(kConfig); }
  // Plugs a virtual USB printer with the given instance id and port number. A failed ASSERT here
  // ends only this helper, not the calling test.
  void Plug(const std::u16string& id, DWORD port) {
    korla::devices::UsbPrinterSpec spec;
    spec.usbInstanceId = id;
    spec.portNumber = port;
    ASSERT_TRUE(korla::devices::PlugUsbPrinter(spec));
  }
};

TEST_F(UsbPortsTest, PrefixesInAnyCaseTheLastMatchNamingTheModel) {
  WCHAR model[260] = u"unchanged";
  // Vendor 9999 matches neither prefix, so the result is FALSE and `model` keeps its old text.
  EXPECT_FALSE(MatchUsbInstanceId(u"USB\\VID_9999&PID_0001\\1", model));
  EXPECT_EQ(std::u16string(model), u"unchanged");
  EXPECT_TRUE(MatchUsbInstanceId(u"USB\\VID_ABCD&PID_0001\\1", model));
  EXPECT_EQ(std::u16string(model), u"Model A");
  // Both prefixes match this id; the later entry wins, so the model becomes Model B.
  EXPECT_TRUE(MatchUsbInstanceId(u"USB\\VID_ABCD&PID_0002\\1", model));
  EXPECT_EQ(std::u16string(model), u"Model B");
  // Reloading replaces the prefixes with a single empty one, which is a prefix of any id.
  LoadConfig(R"(<SERTUP_INFO><USB><USB_Info ID="Any"></USB_Info></USB></SERTUP_INFO>)");
  EXPECT_TRUE(MatchUsbInstanceId(u"HID\\KEYBOARD\\1", model));  // an empty prefix matches every id
}

TEST_F(UsbPortsTest, PortsFaxInterfacesAndTheFirstSixDevices) {
  // Of these seven devices only the first six are examined. Vendor 9999 gives no record, the
  // "&MI_02" interface gives both a printer and a fax record, and port 16 shows the three-digit
  // form "USB016".
  Plug(u"USB\\VID_ABCD&PID_0001\\1", 1);
  Plug(u"USB\\VID_ABCD&PID_0002&MI_02\\2", 2);
  Plug(u"USB\\VID_ABCD&PID_0003\\DOT4", 3);
  Plug(u"USB\\VID_9999&PID_0001\\4", 4);
  Plug(u"USB\\VID_ABCD&PID_0005\\5", 5);
  Plug(u"USB\\VID_ABCD&PID_0006\\6", 16);
  Plug(u"USB\\VID_ABCD&PID_0007\\7", 7);
  // A device whose port parameters are missing keeps an empty port, and its
  // lookup makes no key.
  const std::u16string parameters =
      korla::devices::InterfaceKey(korla::devices::InterfacePath(u"USB\\VID_ABCD&PID_0005\\5", GUID_DEVINTERFACE_USBPRINT),
                                   GUID_DEVINTERFACE_USBPRINT) + u"\\#\\Device Parameters";
  // With its Device Parameters key gone, device 5 has no port number to read, so its record keeps
  // an empty port.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, parameters.c_str()), ERROR_SUCCESS);

  std::vector<PrinterPortRecord> printers;
  std::vector<FaxPortRecord> faxes;
  FindUsbPorts(&printers, &faxes);
  std::vector<std::pair<std::u16string, std::u16string>> found;
  for (const auto& p : printers) {
    found.emplace_back(p.szName, p.szPort);
    EXPECT_EQ(p.szDriver[0], 0);
  }
  // Sorting keeps the comparison independent of the order in which devices are enumerated.
  std::sort(found.begin(), found.end());
  // Six devices are examined and one belongs to vendor 9999, which leaves five records.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"Model A", u""}, {u"Model A", u""}, {u"Model A", u"USB001"}, {u"Model A", u"USB016"}, {u"Model B", u"USB002"}};
  EXPECT_EQ(found, expected);  // the dot4 device and 5 without a port; the seventh device is never looked at
  ASSERT_EQ(faxes.size(), 1u);
  EXPECT_EQ(std::u16string(faxes[0].szPort), u"USB002");
  EXPECT_EQ(std::u16string(faxes[0].szModel), u"Model B");
  HKEY key = nullptr;
  // The key still cannot be opened, so reading the port created nothing.
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, parameters.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(UsbPortsTest, TheFirstUsbPrinterOfTheDriver) {
  Plug(u"USB\\VID_ABCD&PID_0001\\1", 1);
  // A printer on "LPT1:" has no "USB" in its port name, so it is not picked. The function still
  // returns 1 and the name is left unchanged.
  ASSERT_TRUE(nimbrel::testing::AddPrinterOnPort(u"On LPT", u"LPT1:"));
  WCHAR name[512] = u"unchanged";
  EXPECT_EQ(FindUsbPrinterName(name, u"Port Test Driver"), 1);
  EXPECT_EQ(std::u16string(name), u"unchanged");
  ASSERT_TRUE(nimbrel::testing::AddPrinterOnPort(u"On USB", u"USB001"));
  // A USB port on a printer of another driver does not match either; only the driver named in the
  // call is considered.
  EXPECT_EQ(FindUsbPrinterName(name, u"Other Driver"), 1);
  EXPECT_EQ(std::u16string(name), u"unchanged");
  EXPECT_EQ(FindUsbPrinterName(name, u"Port Test Driver"), 1);
  EXPECT_EQ(std::u16string(name), u"On USB");
}

}  // namespace
}  // namespace setup
