// Device flags and removals on a machine's device tree: the product's USB
// printers, an image device under the same enumerator, a keyboard and other
// vendors' printers.
#include "setup/operations/device_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/devices/device_tree.h"
#include "platform/kernel/module.h"
#include "platform/user/user_test_support.h"
#include "setup/operations/message_box_answer.h"

namespace setup {
namespace {

using korla::devices::DeviceExists;
using korla::devices::DeviceNode;

// Every plugged device starts with these bits, which leave CONFIGFLAG_REINSTALL clear, so a
// flagged device reads 0x4021.
constexpr DWORD kOtherFlags = 0x4001;

class DeviceOperationsTest : public korla::user::testing::PersonTest {
 protected:
  // Each target has near misses beside it: the product printer in two letter cases, a fax image
  // device whose id extends the printer's, another vendor's printer, a USB parent with its MI_02
  // interface, another vendor's USB device and a HID device.
  void SetUp() override {
    for (const char16_t* id : {u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001", u"USBPRINT\\korlaqx-t7730n\\7&2&0&USB002",
                               u"USBPRINT\\OTHERVENDOR\\7&3&0&USB003"})
      Plug(id, GUID_DEVCLASS_PRINTER);
    Plug(u"USBPRINT\\KORLAQX-T7730N_FAX\\7&4&0&USB004", GUID_DEVCLASS_IMAGE);
    Plug(u"USB\\VID_ABCD&PID_0001\\5&1", GUID_DEVCLASS_USB);
    Plug(u"USB\\VID_ABCD&PID_0001&MI_02\\6&1", GUID_DEVCLASS_IMAGE);
    Plug(u"USB\\VID_9999&PID_0001\\5&9", GUID_DEVCLASS_USB);
    Plug(u"HID\\VID_046D&PID_C31C\\7&1", GUID{0x4D36E96B, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}});
  }
  void Plug(const std::u16string& id, const GUID& cls) {
    DeviceNode node;
    node.instanceId = id;
    node.classGuid = cls;
    node.configFlags = kOtherFlags;
    ASSERT_TRUE(korla::devices::PlugDevice(node));
  }
  // Reads ConfigFlags straight from the device key; 0xFFFFFFFF marks a missing key, so a removed
  // device never reads as unflagged.
  DWORD Flags(const std::u16string& id) {
    HKEY key = nullptr;
    DWORD flags = 0, size = sizeof flags;
    const std::u16string path = korla::devices::DeviceKey(id);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFF;
    RegQueryValueExW(key, u"ConfigFlags", nullptr, nullptr, reinterpret_cast<BYTE*>(&flags), &size);
    RegCloseKey(key);
    return flags;
  }
};

TEST_F(DeviceOperationsTest, FlagsMarkEveryDeviceOfTheEnumeratorKeepingOtherBits) {
  // The enumerator here is a full id prefix: only the fax device is flagged, though its class is
  // image, and the printer whose id it extends is left alone.
  EXPECT_TRUE(FlagDevicesForReinstall(u"USBPRINT\\KORLAQX-T7730N_FAX"));
  EXPECT_EQ(Flags(u"USBPRINT\\KORLAQX-T7730N_FAX\\7&4&0&USB004"), kOtherFlags | CONFIGFLAG_REINSTALL);  // an image device too
  EXPECT_EQ(Flags(u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001"), kOtherFlags);
  EXPECT_TRUE(FlagAllDevicesForReinstall(u"USBPRINT\\KORLAQX-T7730N"));
  EXPECT_EQ(Flags(u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001"), kOtherFlags | CONFIGFLAG_REINSTALL);
  EXPECT_EQ(Flags(u"USBPRINT\\OTHERVENDOR\\7&3&0&USB003"), kOtherFlags);
  // No device: the walk is complete, but nothing was flagged.
  EXPECT_TRUE(FlagDevicesForReinstall(u"USBPRINT\\NOSUCHMODEL"));
  EXPECT_FALSE(FlagAllDevicesForReinstall(u"USBPRINT\\NOSUCHMODEL"));
  // Empty and wildcard texts flag nothing at all.
  for (const char16_t* text : {u"", u"*", u"USB*"}) {
    EXPECT_TRUE(FlagDevicesForReinstall(text));
    EXPECT_FALSE(FlagAllDevicesForReinstall(text));
  }
  EXPECT_EQ(Flags(u"USBPRINT\\OTHERVENDOR\\7&3&0&USB003"), kOtherFlags);
  EXPECT_EQ(Flags(u"HID\\VID_046D&PID_C31C\\7&1"), kOtherFlags);
}

TEST_F(DeviceOperationsTest, RemovalsTakeOnlyWhatASelectorNames) {
  // Texts that name no device part select nothing.
  EXPECT_EQ(RemoveSelectedDevices(u"USBPRINT", {u"", u"USBPRINT", u"USBPRINT\\", u"USBPRINT\\*", u"*"}, nullptr), 0u);
  for (const std::u16string& id : korla::devices::AllDevices()) EXPECT_TRUE(DeviceExists(id));
  // A lower-case selector with a trailing backslash takes both letter cases of the printer but not
  // the fax device, whose id has '_' where the selector has '\'.
  EXPECT_EQ(RemoveSelectedDevices(u"USBPRINT", {u"usbprint\\KORLAQX-T7730N\\"}, nullptr), 0u);
  EXPECT_FALSE(DeviceExists(u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001"));
  EXPECT_FALSE(DeviceExists(u"USBPRINT\\korlaqx-t7730n\\7&2&0&USB002"));
  EXPECT_TRUE(DeviceExists(u"USBPRINT\\KORLAQX-T7730N_FAX\\7&4&0&USB004"));
  EXPECT_TRUE(DeviceExists(u"USBPRINT\\OTHERVENDOR\\7&3&0&USB003"));
  // Scanner interfaces under USB go; the printer interface stays.
  EXPECT_EQ(RemoveSelectedDevices(u"USB", {u"USB\\VID_ABCD&PID_0001&MI_02"}, u"Uninstall DeleteDevices : "), 0u);
  EXPECT_FALSE(DeviceExists(u"USB\\VID_ABCD&PID_0001&MI_02\\6&1"));
  EXPECT_TRUE(DeviceExists(u"USB\\VID_ABCD&PID_0001\\5&1"));
}

TEST_F(DeviceOperationsTest, NewdevUninstallsTheProductsDevicesOnly) {
  // Neither text has a device part, so nothing is uninstalled, yet the result is 1.
  EXPECT_EQ(UninstallSelectedDevices({u"", u"USB"}), 1u);
  for (const std::u16string& id : korla::devices::AllDevices()) EXPECT_TRUE(DeviceExists(id));
  // This prefix covers both the parent and its MI_02 interface; the other vendor's device and the
  // HID device stay.
  EXPECT_EQ(UninstallSelectedDevices({u"USB\\VID_ABCD&PID_0001"}), 1u);
  EXPECT_FALSE(DeviceExists(u"USB\\VID_ABCD&PID_0001\\5&1"));
  EXPECT_FALSE(DeviceExists(u"USB\\VID_ABCD&PID_0001&MI_02\\6&1"));
  EXPECT_TRUE(DeviceExists(u"USB\\VID_9999&PID_0001\\5&9"));
  EXPECT_TRUE(DeviceExists(u"HID\\VID_046D&PID_C31C\\7&1"));
}

TEST_F(DeviceOperationsTest, WithoutNewdevTheUserIsTold) {
  korla::modules::SetSystemDllAbsent(u"newdev.dll", true);
  // The message box is modal, so the answer comes from a thread started before the call; the DLL
  // is made present again before the check so later tests find it.
  Person([] { testing::AnswerMessageBoxWithOk(u"LoadLibrary fail"); });
  EXPECT_EQ(UninstallSelectedDevices({u"USB\\VID_ABCD&PID_0001"}), 0u);
  WaitForPerson();
  korla::modules::SetSystemDllAbsent(u"newdev.dll", false);
  EXPECT_TRUE(DeviceExists(u"USB\\VID_ABCD&PID_0001\\5&1"));
}

}  // namespace
}  // namespace setup
