#include "platform/devices/setupapi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/devices/device_tree.h"
#include "platform/devices/driver_store.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::devices;

namespace {

constexpr GUID kImageClass = GUID_DEVCLASS_IMAGE;

DeviceNode Node(std::u16string id, const GUID& cls, std::vector<std::u16string> hardwareIds = {}) {
  DeviceNode node;
  node.instanceId = std::move(id);
  node.classGuid = cls;
  node.className = u"Test";
  node.hardwareIds = std::move(hardwareIds);
  return node;
}

std::vector<std::u16string> Ids(HDEVINFO set) {
  std::vector<std::u16string> ids;
  SP_DEVINFO_DATA data{sizeof data, {}, 0, 0};
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    WCHAR id[512];
    EXPECT_TRUE(SetupDiGetDeviceInstanceIdW(set, &data, id, 512, nullptr));
    ids.emplace_back(id);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  return ids;
}

class SetupApiTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlugDevice(Node(u"USBPRINT\\KORLAQX\\7&1&0&USB001", GUID_DEVCLASS_PRINTER, {u"USBPRINT\\KORLAQX", u"KORLAQX"})));
    ASSERT_TRUE(PlugDevice(Node(u"USBPRINT\\OTHER\\7&2", kImageClass)));
    ASSERT_TRUE(PlugDevice(Node(u"USB\\VID_ABCD&PID_0001\\5&1", GUID_DEVCLASS_USB), {{GUID_DEVINTERFACE_USBPRINT, 3}}));
    ASSERT_TRUE(PlugDevice(Node(u"ROOT\\PRINTQUEUE\\0000", GUID_DEVCLASS_PRINTER)));
    ASSERT_TRUE(UnplugDevice(u"ROOT\\PRINTQUEUE\\0000"));
  }

  void WriteInf(std::u16string_view path, const std::string& hardwareId) {
    const auto host = machine_.Host(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "[Version]\r\nSignature=\"$Windows NT$\"\r\n[Manufacturer]\r\n%Mfg%=Models,NTamd64\r\n"
                        << "[Models.NTamd64]\r\n\"Printer\" = Install, " << hardwareId << " ; the model\r\n";
  }
};

TEST_F(SetupApiTest, EnumeratorSelectsByPrefixOfWholeParts) {
  struct Case {
    const char16_t* enumerator;
    DWORD flags;
    std::vector<std::u16string> expected;
  } cases[] = {
      {u"USBPRINT", DIGCF_ALLCLASSES, {u"USBPRINT\\KORLAQX\\7&1&0&USB001", u"USBPRINT\\OTHER\\7&2"}},
      {u"usbprint\\korlaqx", DIGCF_ALLCLASSES, {u"USBPRINT\\KORLAQX\\7&1&0&USB001"}},
      {u"USBPRINT\\KORLA", DIGCF_ALLCLASSES, {}},
      {u"USBPRINT", 0, {u"USBPRINT\\KORLAQX\\7&1&0&USB001"}},
      {u"ROOT", DIGCF_ALLCLASSES, {u"ROOT\\PRINTQUEUE\\0000"}},
      {u"ROOT", DIGCF_ALLCLASSES | DIGCF_PRESENT, {}},
  };
  for (const auto& c : cases) {
    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, c.enumerator, nullptr, c.flags);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Ids(set), c.expected) << text::Utf16ToUtf8(c.enumerator);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  }
}

TEST_F(SetupApiTest, EmptyEnumeratorIsRefused) {
  EXPECT_EQ(SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, u"", nullptr, DIGCF_ALLCLASSES), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HDEVINFO all = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  EXPECT_EQ(Ids(all).size(), 4u);
  SetupDiDestroyDeviceInfoList(all);
}

TEST_F(SetupApiTest, InterfaceDetailFollowsTheSizeProtocol) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA itf{sizeof itf, {}, 0, 0};
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &itf));
  EXPECT_EQ(itf.Flags, SPINT_ACTIVE);
  DWORD size = 0;
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &itf, nullptr, 0, &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<std::byte> buffer(size);
  auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
  detail->cbSize = 6;
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &itf, detail, size, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  detail->cbSize = sizeof *detail;
  SP_DEVINFO_DATA device{sizeof device, {}, 0, 0};
  ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &itf, detail, size, nullptr, &device));
  EXPECT_EQ(std::u16string(detail->DevicePath), u"\\\\?\\usb#vid_abcd&pid_0001#5&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
  EXPECT_EQ(device.ClassGuid, GUID_DEVCLASS_USB);
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 1, &itf));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(SetupApiTest, ConfigFlagsReadAndWrittenBack) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, u"USBPRINT", nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{sizeof data, {}, 0, 0};
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &data, SPDRP_CONFIGFLAGS, reinterpret_cast<const BYTE*>("\x41\x01\0\0"), 4));
  DWORD size = 0;
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_CONFIGFLAGS, nullptr, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_EQ(size, 4u);
  DWORD flags = 0, type = 0;
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_CONFIGFLAGS, &type, reinterpret_cast<BYTE*>(&flags), 4, nullptr));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(flags, 0x141u);
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, 0x77, nullptr, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_REG_PROPERTY));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(SetupApiTest, DevicesThatVanishFailCleanly) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_TRUE(RemoveDevice(u"USB\\VID_ABCD&PID_0001\\5&1"));
  SP_DEVICE_INTERFACE_DATA itf{sizeof itf, {}, 0, 0};
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &itf));
  DWORD size = 0;
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &itf, nullptr, 0, &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  SP_DEVINFO_DATA data{sizeof data, {}, 0, 0};
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, nullptr, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  EXPECT_FALSE(SetupDiCallClassInstaller(DIF_REMOVE, set, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  SetupDiDestroyDeviceInfoList(set);
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SetupApiTest, ClassInstallerRemovesTheDeviceOnSetDetailAndConfigurationManager) {
  HDEVINFO set = SetupDiGetClassDevsExW(&GUID_DEVCLASS_PRINTER, u"USBPRINT", nullptr, DIGCF_ALLCLASSES, nullptr, nullptr, nullptr);
  SP_DEVINFO_LIST_DETAIL_DATA_W detail{};
  detail.cbSize = sizeof detail;
  ASSERT_TRUE(SetupDiGetDeviceInfoListDetailW(set, &detail));
  SP_DEVINFO_DATA data{sizeof data, {}, 0, 0};
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &data));
  WCHAR id[200];
  ASSERT_EQ(CM_Get_Device_ID_ExW(data.DevInst, id, 200, 0, detail.RemoteMachineHandle), CR_SUCCESS);
  EXPECT_EQ(std::u16string(id), u"USBPRINT\\OTHER\\7&2");
  EXPECT_EQ(CM_Get_Device_ID_ExW(data.DevInst, id, 5, 0, nullptr), CR_BUFFER_SMALL);
  ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, set, &data));
  EXPECT_FALSE(DeviceExists(u"USBPRINT\\OTHER\\7&2"));
  EXPECT_TRUE(DeviceExists(u"USBPRINT\\KORLAQX\\7&1&0&USB001"));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(SetupApiTest, LocateDevNodeRefusesEmptyAndWildcardIds) {
  DEVINST node = 0;
  EXPECT_EQ(CM_Locate_DevNodeW(&node, const_cast<WCHAR*>(u"USBPRINT\\KORLAQX\\7&1&0&USB001"), 0), CR_SUCCESS);
  EXPECT_EQ(CM_Reenumerate_DevNode(node, CM_REENUMERATE_NORMAL), CR_SUCCESS);
  EXPECT_EQ(CM_Locate_DevNodeW(&node, const_cast<WCHAR*>(u"ROOT\\PRINTQUEUE\\0000"), 0), CR_NO_SUCH_DEVNODE);
  EXPECT_EQ(CM_Locate_DevNodeW(&node, const_cast<WCHAR*>(u"ROOT\\PRINTQUEUE\\0000"), CM_LOCATE_DEVNODE_PHANTOM), CR_SUCCESS);
  for (const char16_t* bad : {u"", u"USBPRINT", u"USBPRINT\\*\\7&2", u"USBPRINT\\KORLAQX\\7&1&0&USB001\\x"}) {
    EXPECT_EQ(CM_Locate_DevNodeW(&node, const_cast<WCHAR*>(bad), 0), CR_INVALID_DEVICE_ID) << text::Utf16ToUtf8(bad);
    EXPECT_EQ(node, 0u);
  }
  EXPECT_EQ(CM_Locate_DevNodeW(&node, nullptr, 0), CR_INVALID_DEVICE_ID);
  EXPECT_EQ(CM_Get_Device_ID_ExW(12345, nullptr, 0, 0, nullptr), CR_INVALID_POINTER);
}

TEST_F(SetupApiTest, DriverUpdateOnPresentDevicesAndOemInfRemoval) {
  WriteInf(u"C:\\Drivers\\korla.inf", "USBPRINT\\KORLAQX");
  BOOL reboot = TRUE;
  for (const char16_t* bad : {u"", u"USBPRINT\\*", u"USBPRINT\\KORLA?X"}) {
    EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesW(nullptr, bad, u"C:\\Drivers\\korla.inf", 0, &reboot));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"USBPRINT\\KORLAQX", u"C:\\Drivers\\missing.inf", 0, &reboot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(UnplugDevice(u"USBPRINT\\KORLAQX\\7&1&0&USB001"));
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"usbprint\\korlaqx", u"C:\\Drivers\\korla.inf", 0, &reboot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));

  ASSERT_TRUE(PlugDevice(Node(u"USBPRINT\\KORLAQX\\7&1&0&USB001", GUID_DEVCLASS_PRINTER, {u"USBPRINT\\KORLAQX"})));
  ASSERT_TRUE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"usbprint\\korlaqx", u"C:\\Drivers\\korla.inf", INSTALLFLAG_FORCE, &reboot));
  EXPECT_FALSE(reboot);
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\INF\\oem0.inf")));
  EXPECT_EQ(DevicesUsingInf(u"OEM0.INF"), std::vector<std::u16string>{u"USBPRINT\\KORLAQX\\7&1&0&USB001"});

  EXPECT_FALSE(SetupUninstallOEMInfW(u"oem0.inf", 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INF_IN_USE_BY_DEVICES));
  EXPECT_FALSE(SetupUninstallOEMInfW(u"C:\\Windows\\INF\\oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(SetupUninstallOEMInfW(u"oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\INF\\oem0.inf")));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\INF\\oem0.PNF")));
  EXPECT_FALSE(SetupUninstallOEMInfW(u"oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SetupApiTest, CopyOemInfReusesTheCopyOfTheSameInf) {
  WriteInf(u"C:\\Drivers\\a.inf", "USBPRINT\\A");
  WriteInf(u"C:\\Drivers\\b.inf", "USBPRINT\\B");
  WCHAR path[MAX_PATH];
  DWORD size = 0;
  PWSTR name = nullptr;
  ASSERT_TRUE(SetupCopyOEMInfW(u"C:\\Drivers\\a.inf", nullptr, SPOST_PATH, 0, path, MAX_PATH, &size, &name));
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\INF\\oem0.inf");
  EXPECT_EQ(std::u16string(name), u"oem0.inf");
  EXPECT_EQ(size, 24u);
  ASSERT_TRUE(SetupCopyOEMInfW(u"C:\\Drivers\\b.inf", nullptr, SPOST_PATH, 0, path, MAX_PATH, nullptr, nullptr));
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\INF\\oem1.inf");
  EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\Drivers\\a.inf", nullptr, SPOST_PATH, SP_COPY_NOOVERWRITE, path, MAX_PATH, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\INF\\oem0.inf");

  // The source goes once its copy is in the store, also when that copy was there already, but not on a refusal.
  EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\Drivers\\a.inf", nullptr, SPOST_PATH, SP_COPY_NOOVERWRITE | SP_COPY_DELETESOURCE, path,
                                MAX_PATH, nullptr, nullptr));
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(u"C:\\Drivers\\a.inf")));
  ASSERT_TRUE(SetupCopyOEMInfW(u"C:\\Drivers\\a.inf", nullptr, SPOST_PATH, SP_COPY_DELETESOURCE, path, MAX_PATH, nullptr, nullptr));
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\INF\\oem0.inf");
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Drivers\\a.inf")));
  WriteInf(u"C:\\Drivers\\c.inf", "USBPRINT\\C");
  ASSERT_TRUE(SetupCopyOEMInfW(u"C:\\Drivers\\c.inf", nullptr, SPOST_PATH, SP_COPY_DELETESOURCE, path, MAX_PATH, nullptr, nullptr));
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\INF\\oem2.inf");
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Drivers\\c.inf")));
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\INF\\oem2.inf")));
}

TEST(GuidText, StringFromGuid2WritesBracedUpperCase) {
  WCHAR text[39];
  EXPECT_EQ(StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}");
  EXPECT_EQ(StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, text, 38), 0);
  EXPECT_EQ(ParseGuid(u"{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}"), GUID_DEVINTERFACE_USBPRINT);
  EXPECT_FALSE(ParseGuid(u"{28D78FAD-5A12-11D1-AE5B-0000F803A8C2"));
}

}  // namespace
