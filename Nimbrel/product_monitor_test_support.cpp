/*
 * Test fixtures for the product's TCP/IP port monitor. They install the monitor with AddMonitorW,
 * build PORT_DATA_1 and PORT_DATA_EXT records, and read records back over the monitor's transceive
 * channel. Printers and a Standard TCP/IP port are also set up to test against. ProductMonitorTest
 * installs the monitor in SetUp, so each test starts with it present.
 */
#include "Nimbrel/product_monitor_test_support.h"

#include <filesystem>
#include <fstream>

#include "platform/kernel/machine.h"
#include "platform/spooler/port_records.h"
#include "platform/spooler/tcp_ports.h"

namespace nimbrel::testing {

BOOL InstallProductMonitor() {
  // Local copies give MONITOR_INFO_2W the non-const pointers it takes, and they stay alive through
  // the AddMonitorW call.
  std::u16string monitor = kMonitor, dll(korla::spooler::kProductPortMonitorDll);
  MONITOR_INFO_2W info{monitor.data(), nullptr, dll.data()};
  return AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

bool ReadPort(std::u16string_view port, PORT_DATA_1* config, PORT_DATA_EXT* ext) {
  const std::u16string name(port);
  PWSTR xcvName = BuildXcvName(nullptr, name.c_str(), kXcvPort);
  XcvHandle xcv(xcvName);
  // The global string is freed once the handle has been built from it.
  FreeGlobalString(xcvName);
  DWORD status = 0;
  // Both sends must succeed with status 0; if the first fails, the second is never attempted, so
  // ext may stay unwritten while config was filled.
  return xcv.ok() && xcv.Send(kCmdGetConfigInfo, name.c_str(), NameBytes(name.c_str()), config, sizeof *config, &status) &&
         status == 0 && xcv.Send(kCmdGetConfigExData, name.c_str(), NameBytes(name.c_str()), ext, sizeof *ext, &status) &&
         status == 0;
}

PORT_DATA_1 PortRecord(std::u16string_view name, std::u16string_view host, std::u16string_view ipv4) {
  using korla::spooler::CopyField;
  // Value-initialised, so every field not set below is zero.
  PORT_DATA_1 config{};
  CopyField(config.sztPortName, name);
  config.dwVersion = 1;
  config.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  config.cbSize = sizeof config;
  CopyField(config.sztHostAddress, host);
  CopyField(config.sztSNMPCommunity, u"marrow");
  CopyField(config.sztIPAddress, ipv4);
  config.dwPortNumber = 9100;
  config.dwSNMPEnabled = 1;
  config.dwSNMPDevIndex = 1;
  return config;
}

PORT_DATA_EXT PortExtension(std::u16string_view name, std::u16string_view mac) {
  PORT_DATA_EXT ext{};
  korla::spooler::CopyField(ext.sztPortName, name);
  ext.dwVersion = 1;
  ext.cbSize = sizeof ext;
  korla::spooler::CopyField(ext.sztMACAddress, mac);
  return ext;
}

BOOL AddPrinterOnPort(std::u16string_view printer, std::u16string_view port) {
  // A driver of two plain files is enough for a printer that prints nothing.
  const std::u16string driverDir(korla::machine::kDriverDir);
  // The machine's driver directory mapped to a host path; without a mapping the printer cannot be
  // added.
  const auto hostDir = korla::machine::MapPath(driverDir);
  if (!hostDir) return FALSE;
  std::filesystem::create_directories(*hostDir);
  // Each file holds only its own name as content; the files are placeholders for the driver paths.
  for (const char* file : {"PortTestDR.dll", "PortTestUI.dll"}) std::ofstream(*hostDir / file) << file;
  std::u16string driver = u"Port Test Driver", environment = u"Windows x64", driverPath = driverDir + u"\\PortTestDR.dll",
                 uiPath = driverDir + u"\\PortTestUI.dll", datatype = u"RAW";
  // Fields in DRIVER_INFO_3 order: version 3, name, environment, driver path, then the UI file as
  // both data and config file, no help, dependent or monitor files, and RAW as default datatype.
  DRIVER_INFO_3W info{3, driver.data(), environment.data(), driverPath.data(), uiPath.data(), uiPath.data(),
                      nullptr, nullptr, nullptr, datatype.data()};
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return FALSE;
  std::u16string name(printer), portName(port);
  PRINTER_INFO_2W printerInfo{};
  printerInfo.pPrinterName = name.data();
  printerInfo.pPortName = portName.data();
  printerInfo.pDriverName = driver.data();
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printerInfo));
  if (!handle) return FALSE;
  // Only the printer's existence matters, so its handle is closed at once.
  ClosePrinter(handle);
  return TRUE;
}

bool AddStandardTcpPort(std::u16string_view name) {
  PORT_DATA_1 config{};
  // At most 63 characters, so the 64-character field keeps a NUL from the zeroed record.
  name.copy(config.sztPortName, 63);
  config.dwVersion = 1;
  config.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  config.cbSize = sizeof config;
  XcvHandle xcv(u",XcvMonitor Standard TCP/IP Port");
  // Starts non-zero, so success needs the monitor to report a status of 0.
  DWORD status = 1;
  return xcv.Send(kCmdAddPort, &config, sizeof config, nullptr, 0, &status) && status == 0;
}

}  // namespace nimbrel::testing
