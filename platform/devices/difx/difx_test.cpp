#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/devices/device_tree.h"
#include "platform/devices/difx/difxapi.h"
#include "platform/devices/driver_store.h"
#include "platform/devices/setupapi.h"
#include "platform/kernel/module.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::devices;

namespace {

using Preinstall = DriverPackagePreinstallFn;
using Install = DriverPackageInstallFn;
using GetPath = DriverPackageGetPathFn;
constexpr DWORD kForce = 4;
constexpr const char16_t* kInf = u"C:\\Program Files\\Korla\\printer.inf";

class DifxTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    const auto folder = machine_.Host(u"C:\\Program Files\\Korla");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(DIFX_MODULE, folder / "DIFxAPI.dll");
    std::ofstream(folder / "printer.inf") << "[Version]\nClass=Printer\n[Manufacturer]\nKorla=Korla,NTamd64\n"
                                            "[Korla.NTamd64]\n\"QX\"=QX.Install,USBPRINT\\KORLAQX,KORLAQX\n";
    module_ = LoadLibraryW(u"C:\\Program Files\\Korla\\DIFxAPI.dll");
    ASSERT_NE(module_, nullptr);
    preinstall_ = reinterpret_cast<Preinstall>(reinterpret_cast<void*>(GetProcAddress(module_, "DriverPackagePreinstallW")));
    install_ = reinterpret_cast<Install>(reinterpret_cast<void*>(GetProcAddress(module_, "DriverPackageInstallW")));
    uninstall_ = reinterpret_cast<Install>(reinterpret_cast<void*>(GetProcAddress(module_, "DriverPackageUninstallW")));
    getPath_ = reinterpret_cast<GetPath>(reinterpret_cast<void*>(GetProcAddress(module_, "DriverPackageGetPathW")));
    ASSERT_TRUE(preinstall_ && install_ && uninstall_ && getPath_);
  }
  void TearDown() override { FreeLibrary(module_); }

  HMODULE module_ = nullptr;
  Preinstall preinstall_ = nullptr;
  Install install_ = nullptr, uninstall_ = nullptr;
  GetPath getPath_ = nullptr;
};

TEST_F(DifxTest, PreinstallInstallAndUninstallLeaveTheStoreAsExpected) {
  EXPECT_EQ(preinstall_(u"C:\\Program Files\\Korla\\missing.inf", kForce), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(preinstall_(kInf, kForce), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(preinstall_(kInf, kForce), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_EQ(DriverPackages().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\INF\\oem0.inf")));
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(DriverPackages()[0].storeInf)));

  BOOL reboot = TRUE;
  EXPECT_EQ(install_(kInf, kForce, nullptr, &reboot), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  EXPECT_FALSE(reboot);
  DeviceNode printer;
  printer.instanceId = u"USBPRINT\\KORLAQX\\7&1";
  printer.hardwareIds = {u"USBPRINT\\KORLAQX"};
  printer.classGuid = GUID_DEVCLASS_PRINTER;
  printer.configFlags = CONFIGFLAG_REINSTALL;
  ASSERT_TRUE(PlugDevice(printer));
  EXPECT_EQ(install_(kInf, kForce, nullptr, &reboot), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(DevicesUsingInf(u"oem0.inf"), std::vector<std::u16string>{printer.instanceId});
  EXPECT_EQ(DriverPackages().size(), 1u);

  DWORD size = 0;
  EXPECT_EQ(getPath_(kInf, nullptr, &size), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_EQ(size, 24u);
  std::u16string path(size, u'\0');
  ASSERT_EQ(getPath_(kInf, path.data(), &size), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(path.c_str()), u"C:\\Windows\\INF\\oem0.inf");

  EXPECT_EQ(uninstall_(path.c_str(), kForce, nullptr, &reboot), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(DriverPackages().empty());
  EXPECT_TRUE(DevicesUsingInf(u"oem0.inf").empty());
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\INF\\oem0.inf")));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\System32\\DriverStore\\FileRepository")) &&
               !std::filesystem::is_empty(machine_.Host(u"C:\\Windows\\System32\\DriverStore\\FileRepository")));
  EXPECT_EQ(uninstall_(path.c_str(), kForce, nullptr, &reboot), static_cast<DWORD>(ERROR_DRIVER_PACKAGE_NOT_IN_STORE));
  EXPECT_EQ(getPath_(kInf, nullptr, &size), static_cast<DWORD>(ERROR_DRIVER_PACKAGE_NOT_IN_STORE));
}

TEST_F(DifxTest, AStoreRecordThatNamesPlacesOutsideTheStoreIsNoPackage) {
  const auto keep = [&](std::u16string_view path) {
    const auto host = machine_.Host(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "kept";
    return host;
  };
  const auto storeFolderMarker = keep(u"C:\\Windows\\System32\\DriverStore\\keep.txt");
  const auto systemFile = keep(u"C:\\Windows\\System32\\config.sys");
  // Records as another program may have left them: a package named "..",
  // and one whose OEM copy climbs out of the INF folder.
  const struct {
    const char16_t* name;
    const char16_t* storeInf;
    const char16_t* oemInf;
  } records[] = {
      {u"..", u"C:\\Program Files\\Korla\\printer.inf", u"oem5.inf"},
      {u"evil.inf_amd64_1", u"C:\\Evil\\evil.inf", u"..\\System32\\config.sys"},
  };
  for (const auto& r : records) {
    HKEY key = nullptr;
    const std::u16string path = std::u16string(u"SYSTEM\\DriverDatabase\\DriverPackages\\") + r.name;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    for (const auto& [name, value] : {std::pair{u"StoreInf", r.storeInf}, std::pair{u"OemInf", r.oemInf}})
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>((std::char_traits<char16_t>::length(value) + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }
  ASSERT_EQ(DriverPackages().size(), 0u);
  BOOL reboot = FALSE;
  for (const auto& r : records)
    EXPECT_EQ(uninstall_(r.storeInf, kForce, nullptr, &reboot), static_cast<DWORD>(ERROR_DRIVER_PACKAGE_NOT_IN_STORE));
  EXPECT_TRUE(std::filesystem::exists(storeFolderMarker));
  EXPECT_TRUE(std::filesystem::exists(systemFile));
}

}  // namespace
