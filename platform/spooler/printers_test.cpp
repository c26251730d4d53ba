// Drivers, printers, printer data and the default printer.
#include <filesystem>
#include <fstream>

#include "platform/devices/services.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/kernel/wait.h"
#include "platform/spooler/rundll32_install.h"
#include "platform/spooler/spooler_test_support.h"

using namespace korla;
using namespace korla::spooler::testing;

namespace {

template <class T>
std::vector<BYTE> GetInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(GetPrinterW(printer, level, buffer.data(), needed, &needed));
  return buffer;
}

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

class Printers : public SpoolerTest {};

TEST_F(Printers, DriverFilesAreCopiedAndReported) {
  const auto dir = machine_.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
  for (const char* file : {"TestUI.dll", "TestDR.dll", "TestDep.ini"}) EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
  HANDLE printer = AddPrinter(u"P1", u"LPT1:");
  ASSERT_NE(printer, nullptr) << GetLastError();
  DWORD needed = 0;
  ASSERT_FALSE(GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed));
  const auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
  EXPECT_EQ(Text(info->pName), kDriver);
  EXPECT_EQ(Text(info->pDriverPath), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TestDR.dll");
  EXPECT_EQ(Text(info->pConfigFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TestUI.dll");
  EXPECT_EQ(Text(info->pDependentFiles), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TestDep.ini");
  EXPECT_EQ(Text(info->pDefaultDataType), u"RAW");
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 4, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  WCHAR directory[130];
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed));
  EXPECT_EQ(std::u16string(directory), u"C:\\Windows\\System32\\spool\\drivers\\x64");
  EXPECT_EQ(needed, 76u);
  ClosePrinter(printer);
}

TEST_F(Printers, BadDriverRequests) {
  std::u16string name = u"Other", x64 = u"Windows x64", x86 = u"Windows NT x86", driverPath = u"Missing.dll",
                 uiPath = u"TestUI.dll";
  DRIVER_INFO_2W info{3, name.data(), x64.data(), driverPath.data(), uiPath.data(), uiPath.data()};
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 4, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  info.pDriverPath = uiPath.data();
  info.pEnvironment = x86.data();
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  info.pEnvironment = nullptr;
  info.cVersion = 2;
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  info.cVersion = 3;
  EXPECT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &returned));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(returned, 2u);
  WCHAR directory[4];
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(Printers, DriverFilesNamedInTheDriverDirectoryMayAlreadyLieInItsVersionFolder) {
  for (const char* file : {"TestUI.dll", "TestDR.dll"}) std::filesystem::remove(machine_.Host(machine::kDriverDir) / file);
  std::u16string name = u"Placed", driverPath = std::u16string(machine::kDriverDir) + u"\\TestDR.dll",
                 uiPath = std::u16string(machine::kDriverDir) + u"\\TestUI.dll";
  DRIVER_INFO_2W info{3, name.data(), nullptr, driverPath.data(), uiPath.data(), uiPath.data()};
  EXPECT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  std::u16string missing = std::u16string(machine::kDriverDir) + u"\\Missing.dll";
  info.pDriverPath = missing.data();
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Printers, PrinterRecordAndEnumerationWithTheSizeProtocol) {
  for (const auto* name : {u"Alpha", u"Beta"}) ClosePrinter(AddPrinter(name, u"LPT1:"));
  HANDLE printer = nullptr;
  std::u16string alpha = u"Alpha";
  ASSERT_TRUE(OpenPrinterW(alpha.data(), &printer, nullptr));
  const auto info2 = GetInfo<PRINTER_INFO_2W>(printer, 2);
  const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
  EXPECT_EQ(Text(p2->pPrinterName), u"Alpha");
  EXPECT_EQ(Text(p2->pPortName), u"LPT1:");
  EXPECT_EQ(Text(p2->pPrintProcessor), u"WinPrint");
  EXPECT_EQ(p2->pServerName, nullptr);
  ASSERT_NE(p2->pDevMode, nullptr);  // the driver's default, through DrvConvertDevMode
  EXPECT_EQ(p2->pDevMode->dmDriverExtra, 8);
  EXPECT_EQ(p2->cJobs, 0u);

  for (DWORD level : {1u, 2u, 4u}) {
    DWORD needed = 0, returned = 7;
    ASSERT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    std::vector<BYTE> buffer(needed);
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed - 1, &needed, &returned));
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 2u) << level;
    if (level == 4) {
      EXPECT_EQ(Text(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())[1].pPrinterName), u"Beta");
    }
  }
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(GetPrinterW(printer, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(printer);
}

TEST_F(Printers, SetPrinterChangesTheRecord) {
  HANDLE printer = AddPrinter(u"Changing", u"LPT1:");
  ASSERT_NE(printer, nullptr);
  auto info = GetInfo<PRINTER_INFO_2W>(printer, 2);
  auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  std::u16string comment = u"Second floor", port = u"LPT2:", unknown = u"NOPORT:", other = u"Renamed";
  p2->pComment = comment.data();
  p2->pPortName = port.data();
  ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0)) << GetLastError();
  const auto changed = GetInfo<PRINTER_INFO_2W>(printer, 2);
  const auto* c2 = reinterpret_cast<const PRINTER_INFO_2W*>(changed.data());
  EXPECT_EQ(Text(c2->pComment), comment);
  EXPECT_EQ(Text(c2->pPortName), port);
  ASSERT_NE(c2->pDevMode, nullptr);
  p2->pPortName = unknown.data();
  EXPECT_FALSE(SetPrinterW(printer, 2, info.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  p2->pPortName = port.data();
  p2->pPrinterName = other.data();
  EXPECT_FALSE(SetPrinterW(printer, 2, info.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(SetPrinterW(printer, 2, info.data(), PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ClosePrinter(printer);
}

TEST_F(Printers, PrinterEventsAndUpgradesReachTheUiDll) {
  HANDLE printer = AddPrinter(u"Evented", u"LPT1:");
  ASSERT_NE(printer, nullptr);
  DWORD value = 0, type = 0, needed = 0;
  std::u16string initialized = u"Event3", upgraded = u"Upgraded";
  EXPECT_EQ(GetPrinterDataW(printer, initialized.data(), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed), 0u);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(GetPrinterDataW(printer, upgraded.data(), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Adding the driver again, at level 6, upgrades the printers that use it.
  ASSERT_TRUE(AddDriver(6, kDriver, u"TestDR.dll", u"TestUI.dll", 0x0006000100020003ull, u"Korla")) << GetLastError();
  EXPECT_EQ(GetPrinterDataW(printer, upgraded.data(), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed), 0u);
  std::vector<BYTE> buffer(2048);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 6, buffer.data(), 2048, &needed));
  const auto* driver = reinterpret_cast<DRIVER_INFO_6W*>(buffer.data());
  EXPECT_EQ(driver->dwlDriverVersion, 0x0006000100020003ull);
  EXPECT_EQ(Text(driver->pszMfgName), u"Korla");
  DWORD returned = 0;
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 2, buffer.data(), 2048, &needed, &returned));
  EXPECT_EQ(returned, 1u);
  ClosePrinter(printer);
}

TEST_F(Printers, BadPrinterRequests) {
  std::u16string missing = u"No such printer";
  HANDLE printer = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(OpenPrinterW(missing.data(), &printer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(printer, nullptr);

  struct Case {
    std::u16string name, port, driver;
    DWORD error;
  };
  const Case cases[] = {
      {u"Fine", u"NOPORT:", kDriver, ERROR_UNKNOWN_PORT},
      {u"Fine", u"LPT1:", u"No driver", ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"Bad\\name", u"LPT1:", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"", u"LPT1:", kDriver, ERROR_INVALID_PRINTER_NAME},
  };
  for (auto c : cases) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = c.name.data();
    info.pPortName = c.port.data();
    info.pDriverName = c.driver.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << text::Utf16ToUtf8(c.name + u" " + c.port);
  }
  ClosePrinter(AddPrinter(u"Twice", u"LPT1:"));
  EXPECT_EQ(AddPrinter(u"twice", u"LPT1:"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  PRINTER_INFO_2W info{};
  EXPECT_EQ(AddPrinterW(nullptr, 1, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(reinterpret_cast<HANDLE>(0x1234), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x1234)));
}

TEST_F(Printers, PrinterDataKeepsTypesAndTellsSizes) {
  HANDLE printer = AddPrinter(u"Data", u"LPT1:");
  ASSERT_NE(printer, nullptr);
  std::u16string text = u"Sleep", number = u"Count", blob = u"Blob", missing = u"Missing";
  const std::u16string sleep = u"15";
  DWORD count = 7;
  const BYTE bytes[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(SetPrinterDataW(printer, text.data(), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(sleep.c_str())), 6), 0u);
  ASSERT_EQ(SetPrinterDataW(printer, number.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&count), 4), 0u);
  ASSERT_EQ(SetPrinterDataExW(printer, u"PrinterDriverData", blob.c_str(), REG_BINARY, const_cast<BYTE*>(bytes), 5), 0u);
  EXPECT_EQ(SetPrinterDataW(printer, number.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&count), 3), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  DWORD type = 0, needed = 0;
  BYTE out[16] = {};
  EXPECT_EQ(GetPrinterDataW(printer, blob.data(), &type, out, 4, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 5u);
  EXPECT_EQ(GetPrinterDataExW(printer, u"PrinterDriverData", blob.c_str(), &type, out, sizeof out, &needed), 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::vector<BYTE>(out, out + 5), std::vector<BYTE>(bytes, bytes + 5));
  EXPECT_EQ(GetPrinterDataW(printer, text.data(), &type, out, sizeof out, &needed), 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"15");
  EXPECT_EQ(GetPrinterDataW(printer, missing.data(), &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Enumeration: first the largest sizes, then each value; Event3 came from the UI DLL.
  DWORD nameBytes = 0, dataBytes = 0;
  ASSERT_EQ(EnumPrinterDataW(printer, 0, nullptr, 0, &nameBytes, &type, nullptr, 0, &dataBytes), 0u);
  EXPECT_EQ(nameBytes, 14u);
  EXPECT_EQ(dataBytes, 6u);
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[32];
    const DWORD rc = EnumPrinterDataW(printer, i, name, sizeof name, &nameBytes, &type, out, sizeof out, &dataBytes);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, 0u);
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Event3", u"Sleep", u"Count", u"Blob"}));
  WCHAR shortName[2];
  EXPECT_EQ(EnumPrinterDataW(printer, 1, shortName, sizeof shortName, &nameBytes, &type, out, sizeof out, &dataBytes),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(nameBytes, 12u);

  EXPECT_EQ(DeletePrinterDataW(printer, blob.data()), 0u);
  EXPECT_EQ(DeletePrinterDataW(printer, blob.data()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(printer);

  // A handle for printing only may read but not change the data.
  std::u16string name = u"Data";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  EXPECT_EQ(GetPrinterDataW(printer, number.data(), &type, out, sizeof out, &needed), 0u);
  EXPECT_EQ(SetPrinterDataW(printer, number.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&count), 4), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(printer);
}

TEST_F(Printers, DeletionGoesInOrder) {
  HANDLE printer = AddPrinter(u"Busy", u"LPT1:");
  ASSERT_NE(printer, nullptr);
  std::u16string driver = kDriver;
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, driver.data(), DPD_DELETE_UNUSED_FILES, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
  ASSERT_TRUE(DeletePrinter(printer));
  EXPECT_FALSE(DeletePrinter(printer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ClosePrinter(printer);
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, driver.data(), DPD_DELETE_UNUSED_FILES, 0)) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TestUI.dll")));
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, driver.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  std::string log;
  std::getline(std::ifstream(machine::DebugLogPath()), log, '\0');
  EXPECT_NE(log.find("driver event 1 level 3 Test Driver"), std::string::npos);
  EXPECT_NE(log.find("driver event 2 level 3 Test Driver"), std::string::npos);
}

TEST_F(Printers, DefaultPrinter) {
  DWORD size = 0;
  EXPECT_FALSE(GetDefaultPrinterW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(AddPrinter(u"First", u"LPT1:"));
  EXPECT_FALSE(SetDefaultPrinterW(u"Nobody"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ASSERT_TRUE(SetDefaultPrinterW(u"first"));
  EXPECT_FALSE(GetDefaultPrinterW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 6u);
  WCHAR name[6];
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"First");
}

TEST_F(Printers, UserWithoutAdministratorRightsMayOnlyPrint) {
  ClosePrinter(AddPrinter(u"Shared", u"LPT1:"));
  machine::Facts facts;
  facts.administrator = false;
  facts.elevated = false;
  machine_.SetFacts(facts);
  std::u16string name = u"Shared";
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  EXPECT_FALSE(OpenPrinterW(name.data(), &printer, &administer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  std::u16string xcv = u",XcvMonitor Standard TCP/IP Port";
  PRINTER_DEFAULTSW server{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  EXPECT_FALSE(OpenPrinterW(xcv.data(), &printer, &server));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(AddPrinter(u"Mine", u"LPT1:"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  std::u16string driver = kDriver;
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, driver.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  EXPECT_FALSE(DeletePrinter(printer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(PrintJob(u"Shared", "x", u"C:\\Users\\Public\\out.prn"), 0u);
  EXPECT_TRUE(SetDefaultPrinterW(u"Shared"));
  ClosePrinter(printer);
}

// Stops or starts the Spooler service and waits until it is steady.
void ControlSpooler(bool start) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = OpenServiceW(manager, u"Spooler", SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS);
  ASSERT_NE(service, nullptr);
  SERVICE_STATUS status{};
  ASSERT_TRUE(start ? StartServiceW(service, 0, nullptr) : ControlService(service, SERVICE_CONTROL_STOP, &status));
  while (QueryServiceStatus(service, &status) &&
         (status.dwCurrentState == SERVICE_START_PENDING || status.dwCurrentState == SERVICE_STOP_PENDING))
    clock::SleepMs(status.dwWaitHint);
  EXPECT_EQ(status.dwCurrentState, start ? SERVICE_RUNNING : SERVICE_STOPPED);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

TEST_F(Printers, CallsFailWhileTheSpoolerServiceIsStopped) {
  HANDLE printer = AddPrinter(u"Idle", u"LPT1:");
  ASSERT_NE(printer, nullptr);
  std::u16string name = u"Idle", added = u"Added", port = u"LPT1:", driver = kDriver, value = u"Value",
                 xcv = u",XcvMonitor Local Port";
  // The last error of each kind of call: by server, by printer name, by handle.
  const auto errors = [&] {
    std::vector<DWORD> e;
    std::vector<BYTE> buffer(8192);
    DWORD needed = 0, returned = 0, type = 0;
    const auto error = [](bool ok) { return ok ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(); };
    e.push_back(error(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), 8192, &needed, &returned)));
    e.push_back(error(AddTestDriver()));
    e.push_back(error(EnumPortsW(nullptr, 1, buffer.data(), 8192, &needed, &returned)));
    HANDLE opened = nullptr;
    e.push_back(error(OpenPrinterW(name.data(), &opened, nullptr)));
    if (opened) ClosePrinter(opened);
    PRINTER_DEFAULTSW administer{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    e.push_back(error(OpenPrinterW(xcv.data(), &opened, &administer)));
    if (opened) ClosePrinter(opened);
    PRINTER_INFO_2W info{};
    info.pPrinterName = added.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE other = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    e.push_back(error(other != nullptr));
    if (other) {
      DeletePrinter(other);
      ClosePrinter(other);
    }
    e.push_back(error(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0) > 0));
    e.push_back(error(GetPrinterW(printer, 2, buffer.data(), 8192, &needed)));
    DWORD data = 1;
    e.push_back(SetPrinterDataW(printer, value.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&data), sizeof data));
    e.push_back(GetPrinterDataW(printer, value.data(), &type, buffer.data(), 8192, &needed));
    e.push_back(error(EnumJobsW(printer, 0, 10, 1, buffer.data(), 8192, &needed, &returned)));
    return e;
  };
  const std::vector<DWORD> working(errors().size(), ERROR_SUCCESS);
  const std::vector<DWORD> unavailable(working.size(), RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(errors(), working);
  ControlSpooler(false);
  EXPECT_EQ(errors(), unavailable);
  DWORD size = 0;
  EXPECT_FALSE(GetDefaultPrinterW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  std::u16string document = u"Doc";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_COPIES, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  ControlSpooler(true);
  EXPECT_EQ(errors(), working);
  ClosePrinter(printer);
}

TEST_F(Printers, Rundll32RemovesThePrinter) {
  ASSERT_TRUE(korla::spooler::InstallRundll32());
  // A quote inside the name travels escaped, as the command-line rules have it.
  const std::u16string name = u"Old \"Printer\"";
  ClosePrinter(AddPrinter(name, u"LPT1:"));
  std::u16string line = u"rundll32.exe printui.dll,PrintUIEntry /dl /n " + kernel::QuoteArgument(name) + u" /q";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) << GetLastError();
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(info.hProcess, &exitCode);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  EXPECT_EQ(exitCode, 0u);
  std::u16string copy = name;
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(copy.data(), &printer, nullptr));
}

}  // namespace
