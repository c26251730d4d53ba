// Drivers, monitors and copied files removed around a spooler that is
// running, stopped at the start, or will not stop.
#include "setup/operations/printing_parts_removal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/spooler/port_records.h"
#include "setup/operations/package_fixture.h"

namespace setup {
namespace {

constexpr char kConfig[] = R"(<?xml version="1.0" encoding="utf-8"?>
<SERTUP_INFO>
  <MODEL><Model_Info type="3">Model A</Model_Info><Model_Info type="3">Model B</Model_Info></MODEL>
  <FaxName><FaxModel ID="Model B">Model B Fax</FaxModel></FaxName>
  <PONEMENT><lmmonitor>KORLA Language Monitor</lmmonitor><tcpmonitor>KORLA TCP/IP Port</tcpmonitor></PONEMENT>
  <CreateFolder><Folder><Dir>\KORLA</Dir><Dir>\KVT30</Dir></Folder></CreateFolder>
  <COPYFILES>
    <W7STYLE>
      <Common ID="DRV">\Windows\System32\spool\drivers\x64\3</Common>
      <x64 ID="MON">\Windows\System32</x64>
    </W7STYLE>
    <sourcefile ID="DRV">Driver\common.dll</sourcefile>
    <sourcefile ID="MON">Driver\KVT30lm.dll</sourcefile>
  </COPYFILES>
</SERTUP_INFO>)";

const std::vector<std::u16string> kDrivers = {u"Model A", u"Model B Fax", u"Model B"};
const std::vector<std::u16string> kMonitors = {u"KORLA Language Monitor", u"KORLA TCP/IP Port"};
const std::vector<std::u16string> kFiles = {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\common.dll", u"C:\\Windows\\System32\\KVT30lm.dll"};

korla::machine::Facts QuickClock() {
  korla::machine::Facts facts;
  facts.timeScale = 0.05;
  return facts;
}

class PrintingPartsTest : public testing::PackageTest {
 protected:
  void SetUp() override {
    machine_.SetFacts(QuickClock());
    LoadConfig(kConfig);
    const std::u16string driverDir(korla::machine::kDriverDir);
    WriteFile(driverDir + u"\\PartsDR.dll", "x");
    // The drivers' user interface notes each removal in the debug log.
    ASSERT_TRUE(korla::kernel::InstallProgram(KORLA_TEST_UI_DRIVER, driverDir + u"\\PartsUI.dll"));
    for (const auto& name : kDrivers) {
      std::u16string driver = name, environment = u"Windows x64", dr = driverDir + u"\\PartsDR.dll", ui = driverDir + u"\\PartsUI.dll", raw = u"RAW";
      DRIVER_INFO_3W info{3, driver.data(), environment.data(), dr.data(), ui.data(), ui.data(), nullptr, nullptr, nullptr, raw.data()};
      ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    }
    std::u16string language = kMonitors[0], languageDll = u"KVT30lm.dll", port = kMonitors[1], portDll(korla::spooler::kProductPortMonitorDll);
    MONITOR_INFO_2W languageInfo{language.data(), nullptr, languageDll.data()}, portInfo{port.data(), nullptr, portDll.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&languageInfo)));
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&portInfo)));
    for (const auto& file : kFiles) WriteInstalledFile(file, "x");
  }
  std::vector<std::u16string> Drivers() {
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 1);
    std::vector<std::u16string> names;
    if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
    for (DWORD i = 0; i < count; ++i) names.emplace_back(reinterpret_cast<DRIVER_INFO_1W*>(buffer.data())[i].pName);
    return names;
  }
  std::vector<std::u16string> Monitors() {
    DWORD needed = 0, count = 0;
    EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 1);
    std::vector<std::u16string> names;
    if (!EnumMonitorsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
    for (DWORD i = 0; i < count; ++i) names.emplace_back(reinterpret_cast<MONITOR_INFO_1W*>(buffer.data())[i].pName);
    return names;
  }
  // Makes the spooler start with the machine and take `pendingMs` of machine
  // time for each start or stop.
  static void SetSpoolerTiming(DWORD pendingMs) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Services\\Spooler", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD automatic = SERVICE_AUTO_START;
    RegSetValueExW(key, u"Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&automatic), sizeof automatic);
    RegSetValueExW(key, u"PendingTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pendingMs), sizeof pendingMs);
    RegCloseKey(key);
  }
  // Whether every one of the names is there, or none (as `present` says).
  static bool All(const std::vector<std::u16string>& have, const std::vector<std::u16string>& names, bool present) {
    for (const auto& n : names)
      if ((std::find(have.begin(), have.end(), n) != have.end()) != present) return false;
    return true;
  }
  bool FilesThere(bool present) {
    for (const auto& f : kFiles)
      if (Exists(f) != present) return false;
    return true;
  }
  DWORD SpoolerState() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, GENERIC_READ);
    SC_HANDLE spooler = OpenServiceW(manager, u"spooler", SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    QueryServiceStatus(spooler, &status);
    CloseServiceHandle(spooler);
    CloseServiceHandle(manager);
    return status.dwCurrentState;
  }
  // Sends a control or starts a service, then waits until it leaves its pending state.
  void Drive(const char16_t* name, bool start) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = OpenServiceW(manager, name, SERVICE_ALL_ACCESS);
    ASSERT_NE(service, nullptr);
    SERVICE_STATUS status{};
    ASSERT_TRUE(start ? StartServiceW(service, 0, nullptr) : ControlService(service, SERVICE_CONTROL_STOP, &status));
    do {
      ASSERT_TRUE(QueryServiceStatus(service, &status));
      if (status.dwCurrentState == SERVICE_START_PENDING || status.dwCurrentState == SERVICE_STOP_PENDING) Sleep(status.dwWaitHint);
    } while (status.dwCurrentState == SERVICE_START_PENDING || status.dwCurrentState == SERVICE_STOP_PENDING);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
  }
};

TEST_F(PrintingPartsTest, ARunningSpoolerLosesTheDriversMonitorsAndFilesAndRunsAgain) {
  ASSERT_EQ(SpoolerState(), static_cast<DWORD>(SERVICE_RUNNING));
  UninstallPrintingParts();
  EXPECT_EQ(SpoolerState(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(All(Drivers(), kDrivers, false));
  EXPECT_TRUE(All(Monitors(), kMonitors, false));
  EXPECT_TRUE(FilesThere(false));
}

TEST_F(PrintingPartsTest, EachModelsFaxDriverGoesBeforeItAfterAPauseEach) {
  // A clock at the pace of the host's, against which a removal takes far less than a pause.
  korla::machine::Facts facts = korla::machine::GetFacts();
  facts.timeScale = 1;
  machine_.SetFacts(facts);
  std::filesystem::remove(korla::machine::DebugLogPath());
  UninstallPrintingParts();
  // "driver event 2 level 3 NAME at TICK": the removals in order, with the machine's tick.
  std::ifstream log(korla::machine::DebugLogPath());
  const std::regex removal("driver event 2 level 3 (.*) at ([0-9]+)");
  std::vector<std::u16string> removed;
  std::vector<DWORD> ticks;
  std::smatch match;
  for (std::string line; std::getline(log, line);)
    if (std::regex_match(line, match, removal)) {
      removed.push_back(korla::text::Utf8ToUtf16(match[1].str()));
      ticks.push_back(static_cast<DWORD>(std::stoul(match[2].str())));
    }
  ASSERT_EQ(removed, kDrivers);
  // Model B waits before its fax driver and again before its own.
  EXPECT_GE(ticks[1] - ticks[0], 300u);
  EXPECT_GE(ticks[2] - ticks[1], 300u);
}

// When the kernel last changed a file's inode (its ctime), in nanoseconds.
std::int64_t ChangeTime(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
}

// The x64 list: two groups of three files, 100 ms after each file and 70 ms
// after each group; the common list: two groups of a file, 50 ms after each
// group; then 500 ms before the spooler starts again.
// When each file went is the kernel's own stamp: each has a second link
// outside the drives, whose change time the unlink sets. A gap between two
// stamps holds the pauses between the two deletions however busy the machine
// is; it reads short by less than a tick of the kernel's clock (10 ms at
// the most), and by a little more while the wall clock is being slewed.
TEST_F(PrintingPartsTest, TheCopiedFilesGoWithTheirPauses) {
  LoadConfig(R"(<?xml version="1.0" encoding="utf-8"?>
<SERTUP_INFO>
  <MODEL><Model_Info type="3">Model A</Model_Info></MODEL>
  <CreateFolder><Folder><Dir>\KORLA</Dir><Dir>\KVT30</Dir></Folder></CreateFolder>
  <COPYFILES>
    <W7STYLE>
      <Common ID="DRV">\Windows\System32\spool\drivers\x64\3</Common>
      <Common ID="HLP">\Windows\Help</Common>
      <x64 ID="ONE">\Windows\System32</x64>
      <x64 ID="TWO">\Windows\SysWOW64</x64>
    </W7STYLE>
    <sourcefile ID="DRV">Driver\common.dll</sourcefile>
    <sourcefile ID="HLP">Driver\help.dll</sourcefile>
    <sourcefile ID="ONE">a1.dll</sourcefile><sourcefile ID="ONE">a2.dll</sourcefile><sourcefile ID="ONE">a3.dll</sourcefile>
    <sourcefile ID="TWO">b1.dll</sourcefile><sourcefile ID="TWO">b2.dll</sourcefile><sourcefile ID="TWO">b3.dll</sourcefile>
  </COPYFILES>
</SERTUP_INFO>)");
  // The files there, in the order they go, and the least pause after each
  // before the next goes (after the last: before the removal returns).
  const struct {
    std::u16string file;
    std::int64_t pauseAfterMs;
  } files[] = {{u"C:\\Windows\\System32\\a1.dll", 100 + 100},
               {u"C:\\Windows\\System32\\a3.dll", 100 + 70 + 100},
               {u"C:\\Windows\\SysWOW64\\b2.dll", 100 + 100 + 70},
               {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\common.dll", 50},
               {u"C:\\Windows\\Help\\help.dll", 50 + 500}};
  const std::filesystem::path links = machine_.root() / "second-links";
  std::filesystem::create_directories(links);
  std::vector<std::filesystem::path> secondLinks;
  for (const auto& f : files) {
    WriteInstalledFile(f.file, "x");
    secondLinks.push_back(links / std::to_string(secondLinks.size()));
    std::filesystem::create_hard_link(machine_.Host(f.file), secondLinks.back());
  }
  ASSERT_NO_FATAL_FAILURE(SetSpoolerTiming(0));
  korla::machine::Facts facts = korla::machine::GetFacts();
  facts.timeScale = 1;
  machine_.SetFacts(facts);

  UninstallPrintingParts();
  const std::filesystem::path returned = links / "returned";
  std::ofstream(returned) << "x";
  std::vector<std::int64_t> stamps;
  for (const auto& link : secondLinks) stamps.push_back(ChangeTime(link));
  stamps.push_back(ChangeTime(returned));
  constexpr std::int64_t kShortByNs = 15'000'000;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    EXPECT_FALSE(Exists(files[i].file)) << korla::text::Utf16ToUtf8(files[i].file);
    EXPECT_GE(stamps[i + 1] - stamps[i] + kShortByNs, files[i].pauseAfterMs * 1'000'000) << korla::text::Utf16ToUtf8(files[i].file);
  }
  EXPECT_EQ(SpoolerState(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(PrintingPartsTest, ASpoolerStoppedAtTheStartIsOnlyStarted) {
  Drive(u"spooler", false);
  ASSERT_EQ(SpoolerState(), static_cast<DWORD>(SERVICE_STOPPED));
  UninstallPrintingParts();
  EXPECT_EQ(SpoolerState(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(All(Drivers(), kDrivers, true));
  EXPECT_TRUE(All(Monitors(), kMonitors, true));
  EXPECT_TRUE(FilesThere(true));
}

TEST_F(PrintingPartsTest, ASpoolerThatWillNotStopKeepsEveryPartAndRuns) {
  Drive(u"Fax", true);  // depends on the spooler
  UninstallPrintingParts();
  EXPECT_EQ(SpoolerState(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(All(Drivers(), kDrivers, true));
  EXPECT_TRUE(All(Monitors(), kMonitors, true));
  EXPECT_TRUE(FilesThere(true));
}

TEST_F(PrintingPartsTest, AStopThatNeverEndsIsWaitedForThirtySeconds) {
  // A hundred minutes of machine time for each start or stop of the spooler.
  ASSERT_NO_FATAL_FAILURE(SetSpoolerTiming(6000000));
  const DWORD start = GetTickCount();
  UninstallPrintingParts();
  EXPECT_GE(GetTickCount() - start, 30000u);  // the stop was waited for, then given up
  EXPECT_EQ(SpoolerState(), static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_TRUE(FilesThere(true));
}

}  // namespace
}  // namespace setup
