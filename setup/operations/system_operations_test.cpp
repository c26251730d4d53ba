#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/kernel/test_child.h"
#include "platform/testing/temp_machine.h"
#include "platform/win32.h"
#include "setup/operations/system_operations.h"

namespace {

using korla::testing::MachineTest;

class SystemOperationsTest : public MachineTest {
 protected:
  void Set(const std::function<void(korla::machine::Facts&)>& change) {
    korla::machine::Facts facts;
    change(facts);
    machine_.SetFacts(facts);
  }
  std::string DebugLog() {
    std::ifstream log(korla::machine::DebugLogPath());
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  }
  DWORD State(LPCWSTR name) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceW(manager, name, SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    const bool read = service && QueryServiceStatus(service, &status);
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return read ? status.dwCurrentState : 0;
  }
  // A service's state once the start or stop under way has ended. A pending
  // state ends by the machine's clock, so this wait ends however slow the
  // host; the operations' own limits are the machine's too, and a slow host
  // can use them up before the service has moved.
  DWORD SettledState(LPCWSTR name) {
    DWORD state = State(name);
    for (; state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING; state = State(name)) Sleep(100);
    return state;
  }
};

TEST_F(SystemOperationsTest, TheOperatingSystemIdNamesVersionAndEdition) {
  struct Case {
    DWORD major, minor;
    BYTE productType;
    bool extended, serverR2;
    UINT id;
  } cases[] = {
      {5, 0, 1, true, false, 0},       {5, 1, 1, true, false, kOsWindowsXp},   {5, 2, 1, true, false, kOsWindowsXpX64},
      {5, 2, 3, true, false, kOsServer2003}, {5, 2, 3, true, true, kOsServer2003R2}, {5, 2, 1, false, false, kOsServer2003},
      {6, 0, 1, true, false, kOsVista}, {6, 0, 2, true, false, kOsServer2008}, {6, 0, 1, false, false, 0},
      {6, 1, 1, true, false, kOsWindows7}, {6, 1, 3, true, false, kOsServer2008R2}, {6, 2, 1, true, false, kOsWindows8},
      {6, 2, 3, true, false, kOsServer2012}, {6, 3, 1, true, false, kOsWindows81}, {6, 3, 3, true, false, kOsServer2012R2},
      {10, 0, 1, true, false, kOsWindows10}, {10, 0, 3, true, false, kOsServer2016}, {10, 1, 1, true, false, 0},
      {6, 4, 1, true, false, 0},
  };
  for (const Case& c : cases) {
    Set([&](korla::machine::Facts& f) {
      f.majorVersion = c.major;
      f.minorVersion = c.minor;
      f.productType = c.productType;
      f.extendedVersionInfo = c.extended;
      f.serverR2 = c.serverR2;
    });
    UINT id = 99;
    EXPECT_EQ(GetOsVersionId(&id), 0u);
    EXPECT_EQ(id, c.id) << c.major << "." << c.minor << " type " << int(c.productType) << (c.extended ? "" : " basic");
  }
  EXPECT_NE(DebugLog().find(" ==== 返回：20 ,  OS PlatformID：2, OS MaxID：10 , OS MinID：0 ====="), std::string::npos);
}

TEST_F(SystemOperationsTest, RightsAndWordSizeComeFromTheMachine) {
  struct Case {
    bool administrator, elevated, is64Bit;
  } cases[] = {{true, true, true}, {true, false, false}, {false, false, true}};
  for (const Case& c : cases) {
    Set([&](korla::machine::Facts& f) {
      f.administrator = c.administrator;
      f.elevated = c.elevated;
      f.is64Bit = c.is64Bit;
    });
    // A filtered administrator token still holds the group (deny-only).
    EXPECT_EQ(IsUserAdmin(), c.administrator);
    EXPECT_EQ(Is64BitWindows(), c.is64Bit);
  }
}

TEST_F(SystemOperationsTest, ProcessesAreFoundAndTheFirstIsEndedByName) {
  constexpr char16_t kProgram[] = u"C:\\Program Files\\KORLA\\Wardlet.exe";
  ASSERT_TRUE(korla::kernel::InstallProgram(korla::testing::kTestChild, kProgram));
  EXPECT_EQ(IsProcessRunning(u"Wardlet.exe"), 3u);
  auto first = korla::testing::StartChild(kProgram, u"Wardlet.exe sleep");
  auto second = korla::testing::StartChild(kProgram, u"Wardlet.exe sleep");
  ASSERT_TRUE(first.started && second.started);
  EXPECT_EQ(IsProcessRunning(u"WARDLET.EXE"), 0u);
  EXPECT_EQ(IsProcessRunning(u"wardlet.exe"), 0u);
  EXPECT_EQ(IsProcessRunning(u"Wardlet"), 3u);
  EXPECT_EQ(IsProcessRunning(u"Wardlet.exe2"), 3u);

  TerminateProcessByName(u"wardlet.EXE");
  const HANDLE both[] = {first.info.hProcess, second.info.hProcess};
  const DWORD ended = WaitForMultipleObjects(2, both, FALSE, INFINITE) - WAIT_OBJECT_0;
  ASSERT_LT(ended, 2u);
  EXPECT_EQ(WaitForSingleObject(both[1 - ended], 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(IsProcessRunning(u"Wardlet.exe"), 0u);
  TerminateProcessByName(u"Wardlet.exe");
  korla::testing::Finish(first);
  korla::testing::Finish(second);
  EXPECT_EQ(IsProcessRunning(u"Wardlet.exe"), 3u);
}

TEST_F(SystemOperationsTest, StiStopsWithItsDependantWithinTheLimit) {
  // The stop's limit is three seconds of machine time: at half a person's
  // pace (six host seconds), so that a busy host still has the time to stop
  // the dependant and then the service within it.
  Set([](korla::machine::Facts& f) { f.timeScale = 2.0; });
  struct Case {
    DWORD stiPendingMs, dependantPendingMs;
    DWORD stiState, dependantState;
  } cases[] = {
      {100, 100, SERVICE_STOPPED, SERVICE_STOPPED},
      // A wait hint far past the limit: the operation still ends by it.
      {240000, 100, SERVICE_STOP_PENDING, SERVICE_STOPPED},
      {100, 240000, SERVICE_RUNNING, SERVICE_STOP_PENDING},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(korla::devices::AddService({u"stisvc", u"Windows Image Acquisition", SERVICE_AUTO_START, {}, c.stiPendingMs}));
    ASSERT_TRUE(korla::devices::AddService({u"ScanHelper", u"Scan helper", SERVICE_AUTO_START, {u"stisvc"}, c.dependantPendingMs}));
    ASSERT_EQ(State(u"stisvc"), static_cast<DWORD>(SERVICE_RUNNING));
    ASSERT_EQ(State(u"ScanHelper"), static_cast<DWORD>(SERVICE_RUNNING));
    const DWORD start = GetTickCount();
    StopStiService(u"stisvc", 1, 3000);
    // Never the minute a wait hint of the long pending time would sleep.
    EXPECT_LT(GetTickCount() - start, 240000u / 4);
    EXPECT_EQ(State(u"stisvc"), c.stiState);
    EXPECT_EQ(State(u"ScanHelper"), c.dependantState);
    ASSERT_TRUE(korla::devices::RemoveService(u"ScanHelper"));
  }
}

TEST_F(SystemOperationsTest, AStiStopThatWasPendingAndFailedIsMadeAgainAfterTheDependants) {
  Set([](korla::machine::Facts& f) { f.timeScale = 0.1; });
  // "stisvc" gives up every stop after 2 s; its dependant starts while the stop is pending.
  korla::devices::ServiceConfig sti{u"stisvc", u"Windows Image Acquisition", SERVICE_AUTO_START, {}, 2000};
  sti.stopFails = true;
  ASSERT_TRUE(korla::devices::AddService(sti));
  ASSERT_TRUE(korla::devices::AddService({u"ScanHelper", u"Scan helper", SERVICE_DEMAND_START, {u"stisvc"}, 10}));
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = OpenServiceW(manager, u"stisvc", SERVICE_ALL_ACCESS);
  SC_HANDLE helper = OpenServiceW(manager, u"ScanHelper", SERVICE_ALL_ACCESS);
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(StartServiceW(helper, 0, nullptr));
  for (SC_HANDLE h : {helper, service, manager}) CloseServiceHandle(h);
  // The stop fails: "stisvc" runs again, with its dependant. Waiting for that
  // here, not inside the operation's three seconds, keeps a slow host from
  // deciding the outcome.
  ASSERT_EQ(SettledState(u"stisvc"), static_cast<DWORD>(SERVICE_RUNNING));
  ASSERT_EQ(State(u"ScanHelper"), static_cast<DWORD>(SERVICE_RUNNING));

  StopStiService(u"stisvc", 1, 3000);
  EXPECT_EQ(State(u"ScanHelper"), static_cast<DWORD>(SERVICE_STOPPED));
}

TEST_F(SystemOperationsTest, StiIsStartedWhenItCanBe) {
  Set([](korla::machine::Facts& f) { f.timeScale = 0.01; });
  ASSERT_TRUE(korla::devices::AddService({u"stisvc", u"Windows Image Acquisition", SERVICE_DEMAND_START, {}, 1000}));
  ASSERT_EQ(State(u"stisvc"), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(EnsureStiServiceRunning(), 1u);
  EXPECT_EQ(State(u"stisvc"), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(EnsureStiServiceRunning(), 1u);

  StopStiService(u"stisvc", 1, 3000);
  ASSERT_EQ(SettledState(u"stisvc"), static_cast<DWORD>(SERVICE_STOPPED));
  StartStiService(u"stisvc");
  EXPECT_EQ(State(u"stisvc"), static_cast<DWORD>(SERVICE_RUNNING));

  ASSERT_TRUE(korla::devices::AddService({u"stisvc", u"Windows Image Acquisition", SERVICE_DISABLED, {}, 1000}));
  StopStiService(u"stisvc", 1, 3000);
  ASSERT_EQ(SettledState(u"stisvc"), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(EnsureStiServiceRunning(), 0u);
  ASSERT_TRUE(korla::devices::RemoveService(u"stisvc"));
  EXPECT_EQ(EnsureStiServiceRunning(), 0u);
}

// A service that stays start-pending, its checkpoint growing all the while,
// holds neither start past its bound: each returns while the service still
// reads start-pending, an hour before it would run.
TEST_F(SystemOperationsTest, AStartThatStaysPendingIsWaitedForWithinABound) {
  Set([](korla::machine::Facts& f) { f.timeScale = 0.01; });
  constexpr DWORD kHourMs = 3600000;
  ASSERT_TRUE(korla::devices::AddService({u"stisvc", u"Windows Image Acquisition", SERVICE_DEMAND_START, {}, kHourMs}));
  const struct {
    const char* name;
    std::function<void()> start;
  } starts[] = {
      {"EnsureStiServiceRunning", [] { EXPECT_EQ(EnsureStiServiceRunning(), 1u); }},
      {"StartStiService", [] { StartStiService(u"stisvc"); }},
  };
  for (const auto& s : starts) {
    SCOPED_TRACE(s.name);
    s.start();
    EXPECT_EQ(State(u"stisvc"), static_cast<DWORD>(SERVICE_START_PENDING));
  }
}

TEST_F(SystemOperationsTest, TheRestartIsOnlyRecorded) {
  EXPECT_EQ(RestartWindows(), 1u);
  EXPECT_NE(DebugLog().find("ExitWindowsEx flags=0x00000006 reason=0x00000000"), std::string::npos);
}

}  // namespace
