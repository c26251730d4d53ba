// Monitors, ports and the port commands of the TCP/IP port monitors.
#include <cstring>
#include <fstream>
#include <set>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler_test_support.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/spooler/wsd_port_fixture.h"
#include "platform/testing/spawn.h"

using namespace korla;
using namespace korla::spooler;
using namespace korla::spooler::testing;

namespace {

const std::u16string kProductXcv = u",XcvMonitor TCP MON";
const std::u16string kStandardXcv = u",XcvMonitor Standard TCP/IP Port";

struct PortEntry {
  std::u16string name, monitor;
};

std::vector<PortEntry> EnumPorts() {
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned));
  std::vector<PortEntry> ports;
  for (DWORD i = 0; i < returned; ++i) {
    const auto& p = reinterpret_cast<PORT_INFO_2W*>(buffer.data())[i];
    ports.push_back({p.pPortName, p.pMonitorName});
  }
  return ports;
}

std::u16string MonitorOf(const std::u16string& port) {
  for (const auto& p : EnumPorts())
    if (p.name == port) return p.monitor;
  return u"(none)";
}

class Ports : public SpoolerTest {};

TEST_F(Ports, LocalAndUsbPortsExist) {
  EXPECT_EQ(MonitorOf(u"FILE:"), u"Local Port");
  EXPECT_EQ(MonitorOf(u"LPT1:"), u"Local Port");
  EXPECT_EQ(MonitorOf(u"USB001"), u"Dynamic Print Monitor");
  DWORD needed = 0, returned = 0;
  std::vector<BYTE> buffer(4096);
  ASSERT_TRUE(EnumPortsW(nullptr, 1, buffer.data(), 4096, &needed, &returned));
  EXPECT_EQ(std::u16string(reinterpret_cast<PORT_INFO_1W*>(buffer.data())[0].pName), u"LPT1:");
  EXPECT_FALSE(EnumPortsW(nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(Ports, PluggedUsbPrintersBringTheirPorts) {
  devices::UsbPrinterSpec spec;
  spec.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&12";
  spec.portNumber = 12;
  EXPECT_EQ(MonitorOf(u"USB012"), u"(none)");
  ASSERT_TRUE(devices::PlugUsbPrinter(spec));
  EXPECT_EQ(MonitorOf(u"USB012"), u"Dynamic Print Monitor");
  ClosePrinter(AddPrinter(u"On USB012", u"USB012"));
  // The port stays when the printer is unplugged, so its printer keeps it.
  ASSERT_TRUE(devices::UnplugUsbPrinter(spec));
  EXPECT_EQ(MonitorOf(u"USB012"), u"Dynamic Print Monitor");
  size_t listed = 0;
  for (const auto& p : EnumPorts()) listed += p.name == u"USB001";
  EXPECT_EQ(listed, 1u);
}

TEST_F(Ports, TheWsdMonitorListsTheDevicesItFound) {
  const std::u16string port = u"WSD-5b1d0c3e-7a2f-4e61-9c0d-2f4a6b8c1d3e";
  EXPECT_EQ(MonitorOf(port), u"(none)");
  ASSERT_TRUE(AddFoundWsdPort(port));
  EXPECT_EQ(MonitorOf(port), u"WSD Port Monitor");
  ASSERT_TRUE(AddFoundWsdPort(u"WSD-00000000-0000-4000-8000-000000000002"));
  EXPECT_EQ(MonitorOf(port), u"WSD Port Monitor") << "registered once, both ports listed";
  EXPECT_EQ(MonitorOf(u"WSD-00000000-0000-4000-8000-000000000002"), u"WSD Port Monitor");
  // A printer on the port keeps it and its monitor; a job finds no device behind it.
  ClosePrinter(AddPrinter(u"Found", port));
  std::u16string monitor = kWsdMonitor;
  EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, monitor.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE));
  const DWORD job = PrintJob(u"Found", "bytes");
  ASSERT_NE(job, 0u);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Found"), &printer, nullptr));
  DWORD needed = 0;
  GetJobW(printer, job, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobW(printer, job, 2, buffer.data(), needed, &needed));
  const auto* info = reinterpret_cast<JOB_INFO_2W*>(buffer.data());
  EXPECT_TRUE(info->Status & JOB_STATUS_ERROR);
  ASSERT_NE(info->pStatus, nullptr);
  EXPECT_NE(text::Utf16ToUtf8(info->pStatus).find("No Web Services device answers on WSD-"), std::string::npos);
  ClosePrinter(printer);
}

TEST_F(Ports, ProductMonitorCreatesConfiguresAndDeletesPorts) {
  std::u16string monitor = kProductMonitor, dll(kProductPortMonitorDll);
  MONITOR_INFO_2W info{monitor.data(), nullptr, dll.data()};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));

  // The creation sequence the port wizard and setup send.
  const auto name = NameInput(u"IPP_192.0.2.7_1");
  ASSERT_EQ(name.size(), 32u);
  DWORD exists = 7, needed = 0;
  EXPECT_EQ(Xcv(kProductXcv, u"PortExists", name.data(), 32, &exists, 4, &needed), 0u);
  EXPECT_EQ(exists, 0u);
  EXPECT_EQ(Xcv(kProductXcv, u"AddPort", name.data(), 32), 0u);
  EXPECT_EQ(Xcv(kProductXcv, u"AddPort", name.data(), 32), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Xcv(kProductXcv, u"PortExists", name.data(), 32, &exists, 4), 0u);
  EXPECT_EQ(exists, 1u);
  PORT_DATA_1 record = RawPortRecord(u"IPP_192.0.2.7_1", u"192.0.2.7", 9100);
  CopyField(record.sztSNMPCommunity, u"marrow");
  record.dwSNMPEnabled = 1;
  record.dwSNMPDevIndex = 1;
  EXPECT_EQ(Xcv(kProductXcv, u"ConfigurePort", &record, sizeof record, &exists, 4), 0u);
  PORT_DATA_EXT ext{};
  CopyField(ext.sztPortName, u"IPP_192.0.2.7_1");
  ext.dwVersion = 1;
  ext.cbSize = sizeof ext;
  CopyField(ext.sztAddress, u"192.0.2.7");
  CopyField(ext.sztMACAddress, u"0011223344AA");
  EXPECT_EQ(Xcv(kProductXcv, u"SetConfigExData", &ext, sizeof ext, &exists, 4), 0u);
  EXPECT_EQ(MonitorOf(u"IPP_192.0.2.7_1"), u"TCP MON");

  // Read back through the port's own transceive name.
  const std::u16string portXcv = u",XcvPort IPP_192.0.2.7_1";
  PORT_DATA_1 read{};
  EXPECT_EQ(Xcv(portXcv, u"GetConfigInfo", name.data(), 32, &read, 100, &needed), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 964u);
  ASSERT_EQ(Xcv(portXcv, u"GetConfigInfo", name.data(), 32, &read, sizeof read, &needed), 0u);
  EXPECT_EQ(std::memcmp(&read, &record, sizeof read), 0);
  PORT_DATA_EXT readExt{};
  ASSERT_EQ(Xcv(portXcv, u"GetConfigExData", name.data(), 32, &readExt, sizeof readExt, &needed), 0u);
  EXPECT_EQ(std::memcmp(&readExt, &ext, sizeof ext), 0);

  // A printer on the port keeps it; without one it goes.
  HANDLE printer = AddPrinter(u"Net", u"IPP_192.0.2.7_1");
  ASSERT_NE(printer, nullptr) << GetLastError();
  EXPECT_EQ(Xcv(portXcv, u"DeletePort", name.data(), 32), static_cast<DWORD>(ERROR_BUSY));
  std::u16string monitorName = kProductMonitor;
  EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, monitorName.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_EQ(Xcv(portXcv, u"DeletePort", name.data(), 32), 0u);
  EXPECT_EQ(MonitorOf(u"IPP_192.0.2.7_1"), u"(none)");
  EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, monitorName.data()));
  EXPECT_EQ(Xcv(kProductXcv, u"PortExists", name.data(), 32, &exists, 4), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
}

TEST_F(Ports, MalformedCommandsGetStatusCodes) {
  AddProductPort(u"P1", u"192.0.2.1", 9100);
  const auto name = NameInput(u"P1");
  PORT_DATA_1 record = RawPortRecord(u"P1", u"192.0.2.1", 9100);
  PORT_DATA_1 wrongSize = record;
  wrongSize.cbSize = 900;
  PORT_DATA_1 unterminated = record;
  std::fill(std::begin(unterminated.sztQueue), std::end(unterminated.sztQueue), u'q');
  PORT_DATA_1 wrongProtocol = record;
  wrongProtocol.dwProtocol = 3;
  PORT_DATA_1 unknownPort = RawPortRecord(u"P2", u"192.0.2.1", 9100);
  PORT_DATA_EXT badExt{};
  const auto p9 = NameInput(u"P9");
  const BYTE noNul[] = {'P', 0, '1', 0};
  struct Case {
    const char* what;
    std::u16string command;
    const void* in;
    DWORD inSize;
    DWORD status;
  };
  const Case cases[] = {
      {"short record", u"ConfigurePort", &record, 900, ERROR_INVALID_PARAMETER},
      {"wrong cbSize", u"ConfigurePort", &wrongSize, sizeof record, ERROR_INVALID_PARAMETER},
      {"unterminated text", u"ConfigurePort", &unterminated, sizeof record, ERROR_INVALID_PARAMETER},
      {"wrong protocol", u"ConfigurePort", &wrongProtocol, sizeof record, ERROR_INVALID_PARAMETER},
      {"unknown port", u"ConfigurePort", &unknownPort, sizeof record, ERROR_UNKNOWN_PORT},
      {"empty extension", u"SetConfigExData", &badExt, sizeof badExt, ERROR_INVALID_PARAMETER},
      {"name without NUL", u"AddPort", noNul, sizeof noNul, ERROR_INVALID_PARAMETER},
      {"no input", u"PortExists", nullptr, 0, ERROR_INVALID_PARAMETER},
      {"unknown command", u"Frobnicate", name.data(), 6, ERROR_INVALID_PARAMETER},
      {"delete unknown port", u"DeletePort", p9.data(), 6, ERROR_UNKNOWN_PORT},
  };
  for (const auto& c : cases) {
    DWORD out = 0;
    EXPECT_EQ(Xcv(kProductXcv, c.command, c.in, c.inSize, &out, 4), c.status) << c.what;
  }
  DWORD out = 0, needed = 0;
  EXPECT_EQ(Xcv(kProductXcv, u"PortExists", name.data(), 6, &out, 2, &needed), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(Xcv(u",XcvPort NOPORT", u"GetConfigInfo", name.data(), 6), static_cast<DWORD>(ERROR_UNKNOWN_PORT));

  // The call itself fails on handles that are not transceive handles and on missing outputs.
  std::u16string printerName = u"Plain";
  HANDLE printer = AddPrinter(printerName, u"LPT1:");
  DWORD status = 0;
  EXPECT_FALSE(XcvDataW(printer, u"PortExists", const_cast<BYTE*>(name.data()), 6, nullptr, 0, &needed, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ClosePrinter(printer);
}

TEST_F(Ports, StandardMonitorAddsAndDeletesByRecord) {
  PORT_DATA_1 record = RawPortRecord(u"IPP_198.51.100.4_1", u"198.51.100.4", 9100);
  DELETE_PORT_DATA_1 remove{};
  CopyField(remove.psztPortName, u"IPP_198.51.100.4_1");
  remove.dwVersion = 1;
  BYTE out[100];
  EXPECT_EQ(Xcv(kStandardXcv, u"DeletePort", &remove, sizeof remove, out, sizeof out), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  EXPECT_EQ(Xcv(kStandardXcv, u"AddPort", &record, sizeof record, out, sizeof out), 0u);
  EXPECT_EQ(Xcv(kStandardXcv, u"AddPort", &record, sizeof record, out, sizeof out), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(MonitorOf(u"IPP_198.51.100.4_1"), u"TCPMON.DLL");
  EXPECT_EQ(Xcv(kStandardXcv, u"DeletePort", &remove, 200, out, sizeof out), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Xcv(kStandardXcv, u"DeletePort", &remove, sizeof remove, out, sizeof out), 0u);
  EXPECT_EQ(Xcv(kStandardXcv, u"AddPort", &record, sizeof record, out, sizeof out), 0u);
}

TEST_F(Ports, MonitorsAreListedAndUnknownOnesRefused) {
  std::u16string lm = u"Test Language Monitor", dll = u"testlm.dll";
  MONITOR_INFO_2W info{lm.data(), nullptr, dll.data()};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_FALSE(AddMonitorW(nullptr, 1, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &returned));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumMonitorsW(nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 4u);
  const auto& last = reinterpret_cast<MONITOR_INFO_2W*>(buffer.data())[3];
  EXPECT_EQ(std::u16string(last.pName), lm);
  EXPECT_EQ(std::u16string(last.pDLLName), dll);
  std::u16string nothing = u"Nothing";
  EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, nothing.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
  EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, lm.data()));
  std::u16string other = u"Windows NT x86";
  EXPECT_FALSE(DeleteMonitorW(nullptr, other.data(), lm.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(Ports, TwoProcessesAddingPortsTakeDistinctNames) {
  AddProductPort(u"Seed", u"192.0.2.9", 9100);
  const int a = korla::testing::Spawn({SPOOLER_WRITER, "ports", "TCP MON", "10", "IPP_192.0.2.9"});
  const int b = korla::testing::Spawn({SPOOLER_WRITER, "ports", "TCP MON", "10", "IPP_192.0.2.9"});
  EXPECT_EQ(korla::testing::Wait(a), 0);
  EXPECT_EQ(korla::testing::Wait(b), 0);
  std::set<std::u16string> names;
  for (const auto& p : EnumPorts())
    if (p.monitor == u"TCP MON") names.insert(p.name);
  EXPECT_EQ(names.size(), 21u);
  EXPECT_TRUE(names.contains(u"IPP_192.0.2.9_20"));
  EXPECT_FALSE(names.contains(u"IPP_192.0.2.9_21"));
}

TEST_F(Ports, PortDialogsRunInTheMonitorsUiDll) {
  ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_PORT_UI, u"C:\\Windows\\System32\\Nimbrel.dll"));
  AddProductPort(u"Existing", u"192.0.2.3", 9100);
  std::u16string monitor = kProductMonitor, port = u"UI_PORT", missing = u"None";
  ASSERT_TRUE(AddPortW(nullptr, nullptr, monitor.data())) << GetLastError();
  EXPECT_EQ(MonitorOf(u"UI_PORT"), u"TCP MON");
  EXPECT_FALSE(AddPortW(nullptr, nullptr, monitor.data()));  // the dialog's own failure comes through
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(ConfigurePortW(nullptr, nullptr, port.data())) << GetLastError();
  PORT_DATA_1 record{};
  const auto name = NameInput(port);
  ASSERT_EQ(Xcv(u",XcvPort UI_PORT", u"GetConfigInfo", name.data(), static_cast<DWORD>(name.size()), &record, sizeof record), 0u);
  EXPECT_EQ(record.dwPortNumber, 9101u);
  ASSERT_TRUE(DeletePortW(nullptr, nullptr, port.data())) << GetLastError();
  EXPECT_EQ(MonitorOf(u"UI_PORT"), u"(none)");
  EXPECT_FALSE(DeletePortW(nullptr, nullptr, port.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  EXPECT_FALSE(AddPortW(nullptr, nullptr, missing.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
}

// The system's monitors have no port dialogs on this machine: their ports
// and themselves answer as monitors without a user interface do.
TEST_F(Ports, MonitorsWithoutDialogsAreNotSupported) {
  std::u16string local = u"Local Port", standard = u"Standard TCP/IP Port", usb = u"USB Monitor", lpt = u"LPT1:",
                 usbPort = u"USB001";
  for (LPWSTR monitor : {local.data(), standard.data(), usb.data()}) {
    EXPECT_FALSE(AddPortW(nullptr, nullptr, monitor));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << korla::text::Utf16ToUtf8(monitor);
  }
  for (LPWSTR port : {lpt.data(), usbPort.data()}) {
    EXPECT_FALSE(ConfigurePortW(nullptr, nullptr, port));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << korla::text::Utf16ToUtf8(port);
  }
}

TEST_F(Ports, PrintProcessorsAndForms) {
  std::u16string dll = u"KorlaPP.dll", processor = u"Korla Processor", missing = u"Missing.dll";
  WCHAR directory[64];
  DWORD needed = 0;
  ASSERT_TRUE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed));
  EXPECT_EQ(std::u16string(directory), u"C:\\Windows\\System32\\spool\\prtprocs\\x64");
  EXPECT_FALSE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), 10, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(AddPrintProcessorW(nullptr, nullptr, missing.data(), processor.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  std::ofstream(machine_.Host(std::u16string(directory) + u"\\" + dll)) << "processor";
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, dll.data(), processor.data()));

  std::u16string name = u"Processed", port = u"LPT1:", driver = kDriver, unknown = u"Unknown Processor";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = unknown.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTPROCESSOR));
  info.pPrintProcessor = processor.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr);

  DWORD returned = 0;
  EXPECT_FALSE(EnumFormsW(printer, 1, nullptr, 0, &needed, &returned));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned));
  bool a4 = false;
  for (DWORD i = 0; i < returned; ++i) {
    const auto& form = reinterpret_cast<FORM_INFO_1W*>(buffer.data())[i];
    if (std::u16string(form.pName) == u"A4") a4 = form.Size.cx == 210000 && form.Size.cy == 297000;
  }
  EXPECT_TRUE(a4);
  EXPECT_FALSE(EnumFormsW(printer, 3, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(printer);
}

}  // namespace
