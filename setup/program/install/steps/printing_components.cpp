// The spooler side of the install: language monitor, printer driver, print
// processor, ports and printers, and the printer INF staged.
#include <string>

#include "platform/kernel/text.h"
#include "platform/spooler/port_records.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_copy.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/tcp_port_creation.h"
#include "setup/program/install/steps/inf_staging.h"
#include "setup/program/install/steps/install_sequence.h"
#include "setup/program/install/steps/printer_records.h"

namespace {

using setup::ConfigText;
using setup::ConfigTextById;
using setup::Fits;
namespace paths = setup::paths;

constexpr WCHAR kWinPrint[] = u"WinPrint";
constexpr std::size_t kDriverDirectoryCapacity = 130;  // the 260-byte buffer of the spooler call
constexpr std::size_t kModelCapacity = 200;
constexpr std::size_t kAddressChars = 48;
constexpr std::size_t kPortNameChars = 63;

// The Standard TCP/IP port of a chosen printer made afresh with the raw
// record for its address.
void RemakeStandardTcpPort(std::u16string_view portName, std::u16string_view address) {
  PORT_DATA_1 config{};
  korla::text::CopyTruncated(portName, config.sztPortName, std::size(config.sztPortName));
  config.dwVersion = 1;
  config.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  config.cbSize = sizeof config;
  korla::text::CopyTruncated(address, config.sztHostAddress, std::size(config.sztHostAddress));
  korla::text::CopyTruncated(address, config.sztIPAddress, std::size(config.sztIPAddress));
  config.dwPortNumber = DEFAULT_RAW_PORT_NUMBER;
  setup::ReplaceStandardTcpPort(config);
}

}  // namespace

namespace setup {

std::u16string DependentFileList(std::u16string_view text) {
  std::u16string list(text);
  for (char16_t& c : list)
    if (c == u'#') c = u'\0';
  // The last name's terminator and the empty name that ends the list.
  list.append(2, u'\0');
  return list;
}

bool NetworkAddressFits(std::u16string_view address) { return !address.empty() && address.size() <= kAddressChars; }

}  // namespace setup

void InstallSequence::InstallPrintingComponents() {
  const std::u16string driverDirectory = setup::DriverDirectory();
  const bool driverDirectoryFits = Fits(driverDirectory, kDriverDirectoryCapacity);
  const auto installFolder = setup::InstallFolder(m_choice.programFiles, setup::kPathCapacity);
  const std::u16string infName = ConfigTextById(paths::kInfInPackage, u"PRINTER");
  std::optional<std::u16string> infPath;
  if (installFolder && Fits(*installFolder + infName)) infPath = *installFolder + infName;

  setup::DriverRecord driver;
  driver.monitor = ConfigText(paths::kLanguageMonitor);
  {
    std::u16string monitorDll = ConfigTextById(paths::kNormalDll, u"LM");
    std::u16string environment = setup::kPrintEnvironment;
    MONITOR_INFO_2W monitor{driver.monitor.data(), environment.data(), monitorDll.data()};
    AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor));
  }
  driver.name = std::u16string(m_choice.model).substr(0, kModelCapacity - 1);
  ConfigList hardwareIds;
  SelectConfigListByValue(paths::kHardwareInfo, driver.name.c_str(), hardwareIds);
  driver.dependentFiles = setup::DependentFileList(ConfigText(paths::kDependentFiles).substr(0, 1023));
  driver.driverPath = driverDirectory + u"\\" + ConfigTextById(paths::kNormalDll, u"DRV");
  driver.uiPath = driverDirectory + u"\\" + ConfigTextById(paths::kNormalDll, u"UI");
  // The spooler keeps the INF's date and version with the driver on either
  // road, as the printer class installer gives them on the USB one.
  if (infPath) driver.stamp = setup::InfDriverVer(*infPath);
  m_report.PostProgress(40);

  if (m_choice.connection == CONNECTION_NETWORK) {
    const std::u16string netType = ConfigText(paths::kNetType);
    const std::u16string processor = ConfigText(paths::kPrintProcessor);
    std::u16string processorDll = ConfigTextById(paths::kNormalDll, u"Pro");
    CopyPrintProcessorFiles();
    if (!processor.empty() && !processorDll.empty()) {
      std::u16string environment = setup::kPrintEnvironment, name = processor;
      AddPrintProcessorW(nullptr, environment.data(), processorDll.data(), name.data());
    }
    for (const setup::FoundPrinterRecord& chosen : m_choice.chosenPrinters) {
      if (driverDirectoryFits) setup::AddDriver(driver);
      // Neither typing nor discovery gives a longer address: such a record is passed over.
      if (!setup::NetworkAddressFits(chosen.szAddress)) continue;
      std::u16string port;
      if (netType == u"1") {
        port = std::u16string(chosen.szPrinterName).substr(0, kPortNameChars);
        if (!port.empty()) RemakeStandardTcpPort(port, chosen.szAddress);
      } else {
        port = setup::AddNetworkPort(chosen.szAddress);
      }
      if (port.empty()) continue;
      setup::ClosePrinterHandle(setup::AddPrinterOn(chosen.szModel, port, driver.name, processor));
    }
  } else if (m_choice.usbPrinterFound) {
    if (!m_choice.usbPort.starts_with(u"USB")) m_choice.usbPort = u"USB001";
    if (driverDirectoryFits) setup::AddDriver(driver);
    HANDLE printer = setup::AddPrinterOn(driver.name, m_choice.usbPort, driver.name, kWinPrint);
    m_report.PostProgress(50);
    if (infPath)
      for (const ConfigEntry& id : hardwareIds) {
        BOOL reboot = FALSE;
        if (UpdateDriverForPlugAndPlayDevicesW(nullptr, id.szText, infPath->c_str(), INSTALLFLAG_FORCE, &reboot)) break;
      }
    setup::ClosePrinterHandle(printer);
  }

  if (infPath) setup::StageInf(*infPath, setup::kCopyDeleteSource);
}
