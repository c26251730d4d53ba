// Tests' checks of an installation through setup.exe, whatever the road:
// the install page followed to its end, the progress the sequence posted,
// what the machine holds afterwards, and a test page on the new printer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/testing/host_file.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/win32.h"
#include "setup/program/setup_app_fixture.h"

namespace setup::testing {

using korla::testing::ReadHostFile;

inline constexpr char16_t kModel[] = u"KORLA QX-T7730N Series";
inline constexpr int kProgressBar = 1028;
inline constexpr int kFinishedText = 1043;
// Machine milliseconds an install may take from the choice page to the finished page: only a guard
// against a hang, as the install on a busy machine may take many times its usual time.
inline constexpr DWORD kInstallTime = 4 * kEventTimeout;
// The machine clock's pace for an install: the finished page stays 1.5 s, long enough for its picture.
inline constexpr double kInstallTimeScale = 0.5;

// The bar's positions as the person saw them, and whether the finished page came.
struct InstallRun {
  std::vector<int> shown;
  bool finished = false;
};

// Follows the install page until the finished page shows or setup ends.
inline InstallRun FollowInstall(HWND frame, HANDLE setup) {
  InstallRun run;
  automation::WaitFor([&] {
    const auto finished = automation::ReadControl(frame, kFinishedText);
    run.finished = finished && finished->visible;
    // Read after the finished text: the page sets the bar's last position before it hides for the
    // finished page, so a poll that finds the finished page still reads that position.
    const auto bar = automation::ReadControl(frame, kProgressBar);
    if (bar && (bar->visible || run.finished) && (run.shown.empty() || run.shown.back() != bar->position))
      run.shown.push_back(bar->position);
    return run.finished || WaitForSingleObject(setup, 0) != WAIT_TIMEOUT;
  }, kInstallTime);
  return run;
}

// The bar first showing on the install page.
inline bool WaitForInstallPage(HWND frame) {
  return automation::WaitFor([&] {
    const auto bar = automation::ReadControl(frame, kProgressBar);
    return bar && bar->visible;
  }, kEventTimeout);
}

// The percentages the sequence posted, from its "install progress N" lines of a debug log.
inline std::vector<int> PostedProgress(const std::string& log) {
  std::vector<int> posted;
  const std::string marker = "install progress ";
  for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
    posted.push_back(std::stoi(log.substr(at + marker.size())));
  return posted;
}

// The sequence posted `expected` in order, and the bar only rose, to 100.
inline void ExpectProgress(const InstallRun& run, const std::string& log, const std::vector<int>& expected) {
  EXPECT_EQ(PostedProgress(log), expected);
  EXPECT_TRUE(std::is_sorted(run.shown.begin(), run.shown.end())) << ::testing::PrintToString(run.shown);
  ASSERT_FALSE(run.shown.empty());
  EXPECT_EQ(run.shown.back(), 100);
}

inline std::optional<std::u16string> RegistryText(std::u16string_view key, std::u16string_view value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::u16string(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  WCHAR text[1024] = {};
  DWORD size = sizeof text;
  const LSTATUS rc = RegQueryValueExW(opened, std::u16string(value).c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(opened);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return std::u16string(text);
}

// A printer's port and driver, or nothing when there is no such printer.
inline std::optional<std::pair<std::u16string, std::u16string>> PrinterPortAndDriver(std::u16string name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return std::nullopt;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::optional<std::pair<std::u16string, std::u16string>> found;
  if (GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    found.emplace(info->pPortName, info->pDriverName);
  }
  ClosePrinter(printer);
  return found;
}

// The version the spooler keeps with a printer's driver (DRIVER_INFO_6), or
// nothing when there is no such printer.
inline std::optional<DWORDLONG> DriverVersionOf(std::u16string name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return std::nullopt;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 6, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::optional<DWORDLONG> version;
  if (needed && GetPrinterDriverW(printer, nullptr, 6, buffer.data(), needed, &needed))
    version = reinterpret_cast<const DRIVER_INFO_6W*>(buffer.data())->dwlDriverVersion;
  ClosePrinter(printer);
  return version;
}

inline std::vector<std::u16string> MonitorNames() {
  DWORD needed = 0, count = 0;
  EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<std::u16string> names;
  if (!EnumMonitorsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const MONITOR_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pName);
  return names;
}

inline bool HasMonitor(std::u16string_view name) {
  const auto monitors = MonitorNames();
  return std::find(monitors.begin(), monitors.end(), name) != monitors.end();
}

inline std::u16string DefaultPrinter() {
  WCHAR name[512] = {};
  DWORD size = std::size(name);
  return GetDefaultPrinterW(name, &size) ? std::u16string(name) : u"";
}

inline bool AnyFileNamed(const std::filesystem::path& root, const std::string& name) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().filename() == name) return true;
  return false;
}

// A file of the package as the machine holds it.
inline std::string PackageFile(const korla::testing::TempMachine& machine, std::u16string_view file) {
  return ReadHostFile(machine.Host(std::u16string(kPackageFolder) + u"\\" + std::u16string(file)));
}

// The INF a device's driver came from, as the store keeps it ("oem3.inf"), or empty.
inline std::u16string DriverInfOf(std::u16string_view instanceId) {
  const auto driver = RegistryText(u"SYSTEM\\CurrentControlSet\\Enum\\" + std::u16string(instanceId), u"Driver");
  if (!driver) return u"";
  return RegistryText(u"SYSTEM\\CurrentControlSet\\Control\\Class\\" + *driver, u"InfPath").value_or(u"");
}

// The text of a device's driver INF in the INF folder, or empty.
inline std::string DriverInfText(const korla::testing::TempMachine& machine, std::u16string_view instanceId) {
  const std::u16string inf = DriverInfOf(instanceId);
  return inf.empty() ? "" : ReadHostFile(machine.Host(u"C:\\Windows\\INF\\" + inf));
}

// Whether the INF folder holds a copy of a package INF.
inline bool InfStaged(const korla::testing::TempMachine& machine, std::u16string_view packageInf) {
  const std::string wanted = PackageFile(machine, packageInf);
  for (const auto& entry : std::filesystem::directory_iterator(machine.Host(u"C:\\Windows\\INF")))
    if (entry.path().filename().string().starts_with("oem") && ReadHostFile(entry.path()) == wanted) return true;
  return false;
}

inline constexpr char16_t kMultifunctionFolder[] = u"C:\\Program Files\\KORLA\\KVT30\\";
inline constexpr char16_t kFaxPrinter[] = u"KORLA QX-T7730N Fax";
// The web-server function of the multifunction printer on USB.
inline constexpr char16_t kWebServerId[] = u"USB\\VID_ABCD&PID_0001&MI_03\\5&1&0003";

// What every multifunction road leaves for scanning: the TWAIN data source,
// the scan programs, the push-scan monitor in the Run key and run hidden with
// its components registered, and the desktop link. `log` is the debug log once
// the monitor's line is in it.
inline void ExpectScanPartsInstalled(const korla::testing::TempMachine& machine, const std::string& log) {
  EXPECT_EQ(ReadHostFile(machine.Host(u"C:\\Windows\\twain_32\\KORLA\\KVT30\\KVT30.ds")), PackageFile(machine, u"x64\\Twain\\KVT30.ds"));
  EXPECT_TRUE(std::filesystem::exists(machine.Host(std::u16string(kMultifunctionFolder) + u"ScanTool\\KVT30Scan.exe")));
  const std::u16string pushScan = std::u16string(kMultifunctionFolder) + u"ScanTool\\KVT30PushScan.exe";
  EXPECT_EQ(RegistryText(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", u"KVT30PushScan"), u"\"" + pushScan + u"\"");
  EXPECT_NE(log.find("push-scan monitor ran: show 0, command line \"" + korla::text::Utf16ToUtf8(pushScan) + "\""), std::string::npos) << log;
  EXPECT_NE(log.find("push-scan components registered"), std::string::npos);
  EXPECT_TRUE(AnyFileNamed(machine.Host(u"C:\\"), "Scan APP KORLA QX-T7730N Series.lnk"));
}

// What every road leaves for the model: the package's real driver files in
// the driver directory's "3" folder, the product keys and their Wow6432Node
// copies, the Uninstall entry and shortcut, the install folder, the
// uninstaller folder with SetupCFG.xml, and the printer INF in the INF store.
inline void ExpectProductInstalled(const korla::testing::TempMachine& machine) {
  auto has = [&](std::u16string_view path) { return std::filesystem::exists(machine.Host(path)); };
  for (std::u16string_view dll : {u"mq4870dr.dll", u"mq4870ui.dll", u"KVT30enus.dll", u"Flipwise.exe"}) {
    const auto installed = machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + std::u16string(dll));
    const auto packaged = machine.Host(std::u16string(kPackageFolder) + u"\\Driver\\" + std::u16string(dll));
    EXPECT_EQ(ReadHostFile(installed), ReadHostFile(packaged)) << korla::text::Utf16ToUtf8(dll);
  }
  for (std::u16string_view key : {u"Software\\KORLA QX-T7730N Series", u"Software\\Wow6432Node\\KORLA QX-T7730N Series"})
    EXPECT_EQ(RegistryText(key, u"Language"), u"English") << korla::text::Utf16ToUtf8(key);
  EXPECT_TRUE(RegistryText(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KORLA QX-T7730N Series", u"DisplayName"));
  EXPECT_TRUE(AnyFileNamed(machine.Host(u"C:\\"), "Uninstall.lnk"));
  EXPECT_TRUE(has(u"C:\\Program Files\\KORLA\\KVT30\\Driver\\mq4870dr.dll"));
  EXPECT_TRUE(has(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\SetupCFG.xml"));
  EXPECT_TRUE(has(u"C:\\Windows\\INF\\oem0.inf"));
}

// Prints korla-print's test page on a printer.
inline korla::testing::Ran PrintTestPage(std::u16string_view printer) {
  return korla::testing::Run({KORLA_BIN_DIR "/korla-print", "--printer", korla::text::Utf16ToUtf8(printer), "test"});
}

// A job the printer received reads back as pages: the stream reader draws
// them into the machine's "pages" folder.
inline void ExpectJobReadsAsPages(const korla::testing::TempMachine& machine, const std::filesystem::path& job) {
  const auto pages = machine.root() / "pages";
  const auto read = korla::testing::Run({KORLA_BIN_DIR "/korla-stream-reader", "--png", pages.string(), job.string()});
  EXPECT_EQ(read.exitCode, 0) << read.out << read.err;
  EXPECT_TRUE(std::filesystem::exists(pages) && !std::filesystem::is_empty(pages)) << read.out;
}

}  // namespace setup::testing
