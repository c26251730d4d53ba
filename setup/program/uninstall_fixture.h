// Tests' side of the uninstaller: a machine left as an installation of the
// package leaves it (uninstaller folder with SetupCFG.xml, product key,
// Uninstall entry, shortcuts, product folders, driver, monitors, ports and
// printers), built with the setup operations and the spooler, and a
// snapshot of the machine to compare before and after.
#pragma once

#include <gtest/gtest.h>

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

namespace setup::testing {

// The product's model name; the product registry, the Uninstall entry, the shortcuts and the
// driver installed by Install all take it.
inline constexpr char16_t kModel[] = u"KORLA QX-T7730N Series";
inline constexpr char16_t kUninstallerFolder[] = u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall";
inline constexpr char16_t kProductFolder[] = u"C:\\Program Files\\KORLA\\KVT30";
// Another maker's driver and printer whose names hold the model's name: the
// removal's key walkers match by substring.
inline constexpr char16_t kOtherDriver[] = u"KORLA QX-T7730N Series PCL";
inline constexpr char16_t kOtherPrinter[] = u"KORLA QX-T7730N Series Archive";

// Everything a removal could touch, as sorted texts.
struct Snapshot {
  // Each set holds plain texts, so two snapshots compare by set difference. Files are paths below
  // the machine's drives folder with forward slashes, keys are "HKLM\…" paths, and values are
  // "path =name".
  std::set<std::u16string> files, keys, printers, drivers, monitors, ports;
};

// Each test starts from SetUp's machine and Install then adds the product, so a Snapshot taken
// around a removal shows just what it changed.
class UninstallFixture : public PackageTest {
 protected:
  void SetUp() override {
    // Replaces whatever facts the machine had with defaults and a time scale of 0.01.
    korla::machine::Facts facts;
    facts.timeScale = 0.01;
    machine_.SetFacts(facts);
    InstallPackage();
    ASSERT_TRUE(korla::spooler::InstallRundll32());
    // EditConfig repeats LoadSetupConfig followed by ReadMultiFuncType, in the same order.
    LoadSetupConfig();
    ReadHeadingLine();
    ReadMultiFuncType();
    // Files of another driver, one of them in the driver directory's "3" folder beside the
    // product's, so that a Snapshot shows whether a removal keeps files that are not its own.
    WriteFile(std::u16string(korla::machine::kDriverDir) + u"\\OtherDR.dll", "other driver");
    WriteFile(std::u16string(korla::machine::kDriverDir) + u"\\3\\Keep.dll", "a file of another driver");
    AddDriver(kOtherDriver, std::u16string(korla::machine::kDriverDir) + u"\\OtherDR.dll");
    AddPrinter(kOtherPrinter, kOtherDriver, u"LPT1:");
    // Two printer-class devices whose ids name no product device.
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
    // The truncating stream rewrites the whole file with the edited text.
    std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
  }
  // The same in the configuration beside the program, loaded again.
  void EditConfig(std::string_view from, std::string_view to) {
    // Edits the copy in kTestProgramFolder, then reloads it, so the fixture's parsed values follow
    // the edit.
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
    // overwrite_existing lets Install run again over files that are already there.
    std::filesystem::copy(SETUP_PACKAGE_DIR, machine_.Host(kProductFolder),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // These setup operations return 0 on success.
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

  // The names are taken by value so that .data() gives the writable pointers the Win32 structures
  // hold. When no UI file is given, the driver file stands in as both data and configuration file,
  // and RAW is the default data type.
  void AddDriver(std::u16string name, std::u16string drPath, std::u16string uiPath = u"") {
    std::u16string environment = u"Windows x64";
    if (uiPath.empty()) uiPath = drPath;
    std::u16string raw = u"RAW";
    DRIVER_INFO_3W info{3, name.data(), environment.data(), drPath.data(), uiPath.data(), uiPath.data(), nullptr, nullptr, nullptr, raw.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  void AddMonitor(std::u16string name, std::u16string dll) {
    // A null environment leaves the monitor's environment to the spooler's default.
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
    // Only the queue is needed, so the handle is closed at once.
    ClosePrinter(printer);
  }

  // The file walk records folders as well as files. Keys come from HKLM and HKCU, and the spooler
  // lists come through Names.
  Snapshot Take() {
    Snapshot shot;
    const auto drives = machine_.root() / "drives";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drives))
      shot.files.insert(korla::text::Utf8ToUtf16(std::filesystem::relative(entry.path(), drives).generic_string()));
    AddKeys(HKEY_LOCAL_MACHINE, u"HKLM", shot.keys);
    AddKeys(HKEY_CURRENT_USER, u"HKCU", shot.keys);
    shot.printers = Names<PRINTER_INFO_4W>(&PRINTER_INFO_4W::pPrinterName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
      return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, data, size, needed, count);
    });
    shot.drivers = Names<DRIVER_INFO_1W>(&DRIVER_INFO_1W::pName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
      return EnumPrinterDriversW(nullptr, nullptr, 1, data, size, needed, count);
    });
    shot.monitors = Names<MONITOR_INFO_1W>(&MONITOR_INFO_1W::pName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
      return EnumMonitorsW(nullptr, 1, data, size, needed, count);
    });
    shot.ports = Names<PORT_INFO_1W>(&PORT_INFO_1W::pName, [](BYTE* data, DWORD size, DWORD* needed, DWORD* count) {
      return EnumPortsW(nullptr, 1, data, size, needed, count);
    });
    return shot;
  }

  // What `after` holds beyond `before`, and what it lost, each item named by its kind.
  static std::set<std::u16string> Added(const Snapshot& before, const Snapshot& after) { return Difference(after, before); }
  static std::set<std::u16string> Lost(const Snapshot& before, const Snapshot& after) { return Difference(before, after); }

 private:
  // Gives the items of `a` that are missing from `b`, taken kind by kind, so that a printer and a
  // key with the same text stay apart.
  static std::set<std::u16string> Difference(const Snapshot& a, const Snapshot& b) {
    std::set<std::u16string> out;
    const auto add = [&](const std::set<std::u16string>& x, const std::set<std::u16string>& y, std::u16string_view kind) {
      for (const auto& item : x)
        if (!y.contains(item)) out.insert(std::u16string(kind) + u" " + item);
    };
    add(a.files, b.files, u"file");
    add(a.keys, b.keys, u"key");
    add(a.printers, b.printers, u"printer");
    add(a.drivers, b.drivers, u"driver");
    add(a.monitors, b.monitors, u"monitor");
    add(a.ports, b.ports, u"port");
    return out;
  }
  // Records values before subkeys, then recurses into each subkey it can open. A key that cannot
  // be opened is still listed but not walked. A null `key` stands for the root, which is never
  // closed.
  static void AddKeys(HKEY root, const std::u16string& path, std::set<std::u16string>& keys, HKEY key = nullptr) {
    if (!key) key = root;
    for (DWORD i = 0;; ++i) {
      WCHAR name[16384];
      // The length is reset on every pass because RegEnumValueW overwrites it with the name's
      // length. The buffers fit the registry's longest value name (16383) and key name (255), plus
      // the terminator.
      DWORD length = 16384;
      if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      keys.insert(path + u" =" + name);
    }
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      const std::u16string child = path + u"\\" + name;
      keys.insert(child);
      HKEY sub = nullptr;
      if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
      AddKeys(root, child, keys, sub);
      RegCloseKey(sub);
    }
  }
  template <typename Info, typename Enumerate>
  static std::set<std::u16string> Names(LPWSTR Info::*member, Enumerate enumerate) {
    DWORD needed = 0, count = 0;
    // The first call, with no buffer, only reports the size needed.
    enumerate(nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + sizeof(Info));
    std::set<std::u16string> names;
    // If the second call fails, the set comes back empty. The names point into the same buffer,
    // after the array of Info records.
    if (!enumerate(buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) return names;
    for (DWORD i = 0; i < count; ++i) names.insert(reinterpret_cast<const Info*>(buffer.data())[i].*member);
    return names;
  }
};

}  // namespace setup::testing
