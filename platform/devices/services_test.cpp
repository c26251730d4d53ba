#include "platform/devices/services.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/devices/shutdown.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::devices;

namespace {

machine::Facts FastClock() {
  machine::Facts facts;
  facts.timeScale = 0.01;
  return facts;
}

class ServicesTest : public ::testing::Test {
 protected:
  korla::testing::TempMachine machine_{FastClock()};

  SC_HANDLE Open(const char16_t* name, DWORD access = SERVICE_ALL_ACCESS) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE);
    SC_HANDLE service = OpenServiceW(manager, name, access);
    CloseServiceHandle(manager);
    return service;
  }

  // Waits, one wait hint at a time, until the service is steady; the state it settles in.
  static DWORD WaitSteady(SC_HANDLE service) {
    DWORD lastCheckPoint = 0;
    SERVICE_STATUS status{};
    for (int i = 0; i < 100; ++i) {
      EXPECT_TRUE(QueryServiceStatus(service, &status));
      if (status.dwCurrentState != SERVICE_START_PENDING && status.dwCurrentState != SERVICE_STOP_PENDING) break;
      EXPECT_GE(status.dwCheckPoint, lastCheckPoint);
      EXPECT_GT(status.dwWaitHint, 0u);
      lastCheckPoint = status.dwCheckPoint;
      clock::SleepMs(status.dwWaitHint);
    }
    return status.dwCurrentState;
  }
};

TEST_F(ServicesTest, SpoolerStopsAndStartsThroughItsPendingStates) {
  // A pending time long enough that the test sees the pending states even on a loaded machine.
  ASSERT_TRUE(AddService({u"Spooler", u"Print Spooler", SERVICE_AUTO_START, {}, 200000}));
  SC_HANDLE spooler = Open(u"spooler", SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS);
  ASSERT_NE(spooler, nullptr);
  EXPECT_TRUE(IsServiceRunning(u"Spooler"));
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOP_PENDING);
  EXPECT_EQ(status.dwCheckPoint, 1u);
  EXPECT_FALSE(IsServiceRunning(u"spooler"));
  EXPECT_FALSE(StartServiceW(spooler, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
  EXPECT_EQ(WaitSteady(spooler), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_FALSE(ControlService(spooler, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));

  ASSERT_TRUE(StartServiceW(spooler, 0, nullptr));
  BYTE buffer[sizeof(SERVICE_STATUS_PROCESS)];
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceStatusEx(spooler, SC_STATUS_PROCESS_INFO, buffer, 8, &needed));
  EXPECT_EQ(needed, sizeof(SERVICE_STATUS_PROCESS));
  ASSERT_TRUE(QueryServiceStatusEx(spooler, SC_STATUS_PROCESS_INFO, buffer, sizeof buffer, &needed));
  EXPECT_EQ(reinterpret_cast<SERVICE_STATUS_PROCESS*>(buffer)->dwCurrentState, SERVICE_START_PENDING);
  EXPECT_EQ(WaitSteady(spooler), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(IsServiceRunning(u"spooler"));
  EXPECT_TRUE(CloseServiceHandle(spooler));
  EXPECT_FALSE(CloseServiceHandle(spooler));
}

TEST_F(ServicesTest, DependantsAreListedAndBlockTheStop) {
  ASSERT_TRUE(AddService({u"stisvc", u"Windows Image Acquisition (WIA)", SERVICE_AUTO_START, {}, 40000}));
  ASSERT_TRUE(AddService({u"ScanEvents", u"Scan Events", SERVICE_AUTO_START, {u"stisvc"}, 400}));
  ASSERT_TRUE(AddService({u"ScanHelper", u"Scan Helper", SERVICE_DEMAND_START, {u"ScanEvents"}, 400}));
  SC_HANDLE sti = Open(u"stisvc");
  DWORD needed = 0, count = 7;
  EXPECT_FALSE(EnumDependentServicesW(sti, SERVICE_ACTIVE, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(count, 0u);
  std::vector<BYTE> buffer(needed);
  auto* list = reinterpret_cast<LPENUM_SERVICE_STATUSW>(buffer.data());
  ASSERT_TRUE(EnumDependentServicesW(sti, SERVICE_ACTIVE, list, needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(std::u16string(list[0].lpServiceName), u"ScanEvents");
  EXPECT_EQ(std::u16string(list[0].lpDisplayName), u"Scan Events");

  SERVICE_STATUS status{};
  EXPECT_FALSE(ControlService(sti, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEPENDENT_SERVICES_RUNNING));
  SC_HANDLE events = Open(u"scanevents");
  ASSERT_TRUE(ControlService(events, SERVICE_CONTROL_STOP, &status));
  WaitSteady(events);
  ASSERT_TRUE(ControlService(sti, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_EQ(WaitSteady(sti), static_cast<DWORD>(SERVICE_STOPPED));
  ASSERT_TRUE(EnumDependentServicesW(sti, SERVICE_ACTIVE, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);

  // Starting a dependant starts what it depends on.
  SC_HANDLE helper = Open(u"ScanHelper");
  ASSERT_TRUE(StartServiceW(helper, 0, nullptr));
  WaitSteady(helper);
  EXPECT_TRUE(IsServiceRunning(u"ScanEvents"));
  for (SC_HANDLE h : {sti, events, helper}) CloseServiceHandle(h);
}

TEST_F(ServicesTest, AServiceThatCannotStopRunsAgainAfterItsStopPending) {
  ServiceConfig config{u"stisvc", u"Windows Image Acquisition (WIA)", SERVICE_AUTO_START, {}, 40000};
  config.stopFails = true;
  ASSERT_TRUE(AddService(config));
  SC_HANDLE sti = Open(u"stisvc");
  SERVICE_STATUS status{};
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(ControlService(sti, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(WaitSteady(sti), static_cast<DWORD>(SERVICE_RUNNING));
  }
  CloseServiceHandle(sti);
}

TEST_F(ServicesTest, MissingDisabledAndForbiddenServices) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  EXPECT_EQ(OpenServiceW(manager, u"nosuch", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_EQ(OpenServiceW(manager, u"", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_FALSE(IsServiceRunning(u"nosuch"));
  ASSERT_TRUE(RemoveService(u"STISVC"));
  EXPECT_EQ(OpenServiceW(manager, u"stisvc", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  ASSERT_TRUE(AddService({u"stisvc", u"WIA", SERVICE_DISABLED, {}, 100}));
  SC_HANDLE sti = OpenServiceW(manager, u"stisvc", SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(sti, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_FALSE(StartServiceW(sti, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DISABLED));
  SC_HANDLE queryOnly = OpenServiceW(manager, u"spooler", SERVICE_QUERY_STATUS);
  EXPECT_FALSE(ControlService(queryOnly, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(OpenSCManagerW(u"\\\\other", nullptr, SC_MANAGER_CONNECT), nullptr);
  for (SC_HANDLE h : {manager, sti, queryOnly}) CloseServiceHandle(h);

  machine::Facts facts = FastClock();
  facts.elevated = false;
  machine_.SetFacts(facts);
  EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  manager = OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(OpenServiceW(manager, u"spooler", SERVICE_STOP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(OpenServiceW(manager, u"spooler", SERVICE_QUERY_STATUS), nullptr);
}

TEST_F(ServicesTest, RestartIsRecordedOnly) {
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
  std::ifstream log(machine::DebugLogPath());
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("ExitWindowsEx flags=0x00000006 reason=0x00000000"), std::string::npos);
}

}  // namespace
