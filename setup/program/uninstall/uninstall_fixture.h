// Tests' side of the uninstaller: a machine left as an installation of the
// package leaves it (uninstaller folder with SetupCFG.xml, product key,
// Uninstall entry, shortcuts, product folders, driver, monitors, ports and
// printers), built with the setup operations and the spooler, and snapshots
// of the machine to compare before and after.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/devices/device_tree.h"
#include "platform/kernel/text.h"
#include "platform/spooler/port_records.h"
#include "platform/spooler/rundll32_install.h"
#include "platform/win32.h"
#include "setup/operations/package_copy.h"
#include "setup/operations/package_fixture.h"
#include "setup/operations/product_registry.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/shortcuts.h"
#include "setup/operations/tcp_port_creation.h"
#include "setup/operations/uninstall_entry.h"
#include "setup/program/uninstall/uninstall_remains.h"

namespace setup::testing {

inline constexpr char16_t kModel[] = u"KORLA QX-T7730N Series";
inline constexpr char16_t kUninstallerFolder[] = u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall";
inline constexpr char16_t kProductFolder[] = u"C:\\Program Files\\KORLA\\KVT30";
// Another maker's driver and printer whose names hold the model's name: the
// removal's key walkers match by substring.
inline constexpr char16_t kOtherDriver[] = u"KORLA QX-T7730N Series PCL";
inline constexpr char16_t kOtherPrinter[] = u"KORLA QX-T7730N Series Archive";

class UninstallFixture : public PackageTest {
 protected:
  void SetUp() override {
    korla::machine::Facts facts;
    facts.timeScale = 0.01;
    machine_.SetFacts(facts);
    InstallPackage();
    ASSERT_TRUE(korla::spooler::InstallRundll32());
    LoadSetupConfig();
    ReadHeadingLine();
    ReadMultiFuncType();
    WriteFile(std::u16string(korla::machine::kDriverDir) + u"\\OtherDR.dll", "other driver");
    WriteFile(std::u16string(korla::machine::kDriverDir) + u"\\3\\Keep.dll", "a file of another driver");
    AddDriver(kOtherDriver, std::u16string(korla::machine::kDriverDir) + u"\\OtherDR.dll");
    AddPrinter(kOtherPrinter, kOtherDriver, u"LPT1:");
    for (const char16_t* id : {u"USBPRINT\\OTHERVENDOR\\7&3&0&USB003", u"USB\\VID_9999&PID_0001\\5&9"}) {
      korla::devices::DeviceNode node;
      node.instanceId = id;
      node.classGuid = GUID_DEVCLASS_PRINTER;
      ASSERT_TRUE(korla::devices::PlugDevice(node));
    }
  }
  // Replaces the first occurrence of a text in a file of the machine.
  void ReplaceInFile(std::u16string_view path, std::string_view from, std::string_view to) {
    const auto host = machine_.Host(path);
    std::ifstream in(host, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
  }
  // The same in the configuration beside the program, loaded again.
  void EditConfig(std::string_view from, std::string_view to) {
    ReplaceInFile(std::u16string(kTestProgramFolder) + u"\\SetupCFG.xml", from, to);
    LoadSetupConfig();
    ReadMultiFuncType();
  }

  // The package installed for a network printer at `address`, with a printer
  // of each name on the product's port monitor.
  void Install(const std::vector<std::u16string>& printers, const std::u16string& address = u"192.0.2.10") {
    CopyConfiguredFiles(u"English");
    CopySetupConfig();
    std::filesystem::create_directories(machine_.Host(kProductFolder));
    std::filesystem::copy(SETUP_PACKAGE_DIR, machine_.Host(kProductFolder),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(WriteProductRegistry(kModel, u"English", u"enus", address.c_str(), u"0"), 0u);
    ASSERT_EQ(WriteUninstallEntry(kModel, u"English"), 0u);
    CreateProgramShortcuts(kModel, (std::u16string(kProductFolder) + u"\\").c_str(), u"English");
    WriteFile(u"C:\\Users\\" + UserName() + u"\\AppData\\Roaming\\KORLA\\KVT30\\KVT30settings.dat", "settings");
    AddMonitor(u"KORLA QX Language Monitor", u"KVT30lm.dll");
    const std::u16string files = std::u16string(korla::machine::kDriverDir) + u"\\3\\";
    AddDriver(kModel, files + u"mq4870dr.dll", files + u"mq4870ui.dll");
    WCHAR port[kPortNameChars] = {};
    const std::u16string monitorDll(korla::spooler::kProductPortMonitorDll);
    ASSERT_TRUE(AddMonitorPort(address.c_str(), u"KORLA QX TCP/IP Port", monitorDll.c_str(), port));
    for (const std::u16string& name : printers) AddPrinter(name, kModel, port);
  }

  static std::u16string UserName() { return korla::machine::GetFacts().userName; }

  void AddDriver(std::u16string name, std::u16string drPath, std::u16string uiPath = u"") {
    std::u16string environment = u"Windows x64";
    if (uiPath.empty()) uiPath = drPath;
    std::u16string raw = u"RAW";
    DRIVER_INFO_3W info{3, name.data(), environment.data(), drPath.data(), uiPath.data(), uiPath.data(), nullptr, nullptr, nullptr, raw.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  void AddMonitor(std::u16string name, std::u16string dll) {
    MONITOR_INFO_2W info{name.data(), nullptr, dll.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  }
  void AddPrinter(std::u16string name, std::u16string driver, std::u16string port) {
    std::u16string processor = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
  }

  korla::testing::MachineSnapshot Take() const { return korla::testing::TakeSnapshot(machine_); }
  // What `after` lost of what `before` held.
  static Items Lost(const korla::testing::MachineSnapshot& before, const korla::testing::MachineSnapshot& after) {
    return korla::testing::Missing(before, after);
  }
  // Whether the snapshot holds an item that the entry names (see Names).
  static bool Holds(const korla::testing::MachineSnapshot& shot, const std::string& entry) {
    return std::any_of(shot.items.begin(), shot.items.end(), [&](const std::string& item) { return Names(entry, item); });
  }
};

}  // namespace setup::testing
