/*
 * Fills the spooler's info structures from the install's strings and calls the spooler to add a
 * driver, add a printer, close a printer handle or create a network port. The structures hold
 * pointers into strings owned by the caller or by the function's parameters, so those strings must
 * stay alive until each spooler call returns.
 */
#include "setup/program/install/steps/printer_records.h"

#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/tcp_port_creation.h"

namespace setup {

namespace {

constexpr DWORD kDriverVersion = 3;

}  // namespace

BOOL AddDriver(DriverRecord& driver) {
  // Level 6 begins as level 3 does; the INF's date and version follow.
  DRIVER_INFO_6W info{};
  // Version 3 is set at both levels, because level 6 shares level 3's leading fields.
  info.cVersion = kDriverVersion;
  info.pName = driver.name.data();
  info.pEnvironment = driver.environment.data();
  info.pDriverPath = driver.driverPath.data();
  // The UI module serves as both the data file and the config file.
  info.pDataFile = driver.uiPath.data();
  info.pConfigFile = driver.uiPath.data();
  info.pDependentFiles = driver.dependentFiles.data();
  info.pMonitorName = driver.monitor.data();
  info.pDefaultDataType = driver.datatype.data();
  if (driver.stamp) {
    info.ftDriverDate = driver.stamp->date;
    info.dwlDriverVersion = driver.stamp->version;
  }
  return AddPrinterDriverW(nullptr, driver.stamp ? 6 : 3, reinterpret_cast<LPBYTE>(&info));
}

// The parameters are taken by value so that data() yields the writable pointers the structure's
// fields need, and they live until AddPrinterW returns.
HANDLE AddPrinterOn(std::u16string name, std::u16string port, std::u16string driver, std::u16string processor) {
  std::u16string datatype = kRawDatatype;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

void ClosePrinterHandle(HANDLE printer) {
  if (printer) ClosePrinter(printer);
}

std::u16string AddNetworkPort(LPCWSTR address) {
  const std::u16string monitor = ConfigText(paths::kTcpMonitor);
  const std::u16string dll = ConfigTextById(paths::kNormalDll, u"Tcp");
  WCHAR port[kPortNameChars] = {};
  if (!monitor.empty() && !dll.empty()) {
    // A failure on the product's monitor yields an empty name; the standard path's result is not
    // checked, so an untouched zeroed buffer also gives an empty name.
    if (!AddMonitorPort(address, monitor.c_str(), dll.c_str(), port)) return u"";
  } else {
    AddStandardTcpPort(address, port);
  }
  return port;
}

}  // namespace setup
