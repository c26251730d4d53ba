// The fax and embedded-web-server parts: the fax driver on the USB fax
// interface (by INF before Windows 7, by DIFx from it), the web-server INF,
// and a fax printer beside every chosen network printer.
#include <string>

#include "setup/operations/config_paths.h"
#include "setup/operations/device_operations.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/usb_ports.h"
#include "setup/program/install/steps/inf_staging.h"
#include "setup/program/install/steps/install_sequence.h"
#include "setup/program/install/steps/printer_records.h"

namespace {

using setup::ConfigText;
using setup::ConfigTextById;
using setup::Fits;
namespace paths = setup::paths;

// Path and text capacities count characters including the terminator, as Fits checks them; the
// pauses are milliseconds slept between spooler and device calls.
constexpr std::size_t kFolderCapacity = 1024;
constexpr std::size_t kEwsPathCapacity = 260;
constexpr std::size_t kEwsTextCapacity = 260;
constexpr std::size_t kDriverDirectoryCapacity = 130;
constexpr std::size_t kFaxDllPathCapacity = 512;
constexpr DWORD kFaxPackagePauseMs = 300;
constexpr DWORD kFaxDriverPauseMs = 300;
constexpr DWORD kFaxPortPauseMs = 200;
constexpr DWORD kFaxStagePauseMs = 200;

// The fax INF in the install folder; nullopt when it is not configured or its
// path does not fit.
std::optional<std::u16string> FaxInfPath(std::u16string_view programFiles, std::size_t capacity) {
  // The folder and the joined path are both checked against the same capacity, so a folder that
  // fits but leaves no room for the INF name also gives nullopt.
  const std::u16string inf = ConfigTextById(paths::kInfInPackage, u"FAX");
  const auto folder = setup::InstallFolder(programFiles, capacity);
  if (inf.empty() || !folder || !Fits(*folder + inf, capacity)) return std::nullopt;
  return *folder + inf;
}

// Only the printer ports count: a USB fax interface found without a printer port still gives
// false.
bool AnyUsbPrinterAttached() {
  std::vector<setup::PrinterPortRecord> printers;
  std::vector<setup::FaxPortRecord> faxes;
  setup::FindUsbPorts(&printers, &faxes);
  return !printers.empty();
}

// The format's %d receives the thread's last error code at the moment of the call, so this must
// run straight after the call it reports on.
void DebugError(LPCWSTR format) {
  WCHAR text[128];
  wsprintfW(text, format, static_cast<int>(GetLastError()));
  OutputDebugStringW(text);
}

}  // namespace

namespace setup {

// Takes the last five characters when the chosen name is longer than five. For example, "KORLA
// QX-T7730N Series 0003" starts at size − 5 and gives " 0003", with its space. A name of five or
// fewer characters is appended whole, and an empty one leaves the fax name alone.
std::u16string FaxPrinterName(std::u16string_view faxName, std::u16string_view chosenName) {
  constexpr std::size_t kNumberChars = 5;
  const std::size_t from = chosenName.size() > kNumberChars ? chosenName.size() - kNumberChars : 0;
  return std::u16string(faxName) + std::u16string(chosenName.substr(from));
}

}  // namespace setup

// Returns 0 without doing anything when either fax DLL, the fax INF or the dependent-file list is
// not configured. Otherwise it returns 1, whether or not a driver was updated.
int InstallSequence::InstallUsbFaxByInf() {
  OutputDebugStringW(u"FAX Start ============");
  const std::u16string faxName = ConfigTextById(paths::kFaxModel, m_choice.model);
  if (ConfigTextById(paths::kNormalDll, u"FaxDR").empty() || ConfigTextById(paths::kNormalDll, u"FaxUI").empty()) return 0;
  const std::u16string hardwareId = ConfigTextById(paths::kFaxHardwareId, m_choice.model);
  const auto infPath = FaxInfPath(m_choice.programFiles, kFolderCapacity);
  if (!infPath) return 0;
  if (ConfigText(paths::kFaxDependentFiles).empty()) return 0;
  OutputDebugStringW(u"FAX intsalling============");
  // The driver is forced onto devices of the fax hardware id only when the model has a fax name, a
  // USB printer of the model was found and one is still attached now.
  if (!faxName.empty() && m_choice.usbPrinterFound) {
    OutputDebugStringW(u"This is Fax model");
    if (AnyUsbPrinterAttached()) {
      BOOL reboot = FALSE;
      UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), infPath->c_str(), INSTALLFLAG_FORCE, &reboot);
    }
  }
  // Staged even when no device was updated, so plug and play can match a fax interface that is
  // attached later. The delete-source style hands the file over to the store.
  setup::StageInf(*infPath, setup::kCopyDeleteSource);
  OutputDebugStringW(u"FAX  over============");
  return 1;
}

void InstallSequence::InstallUsbFaxByDifx() {
  const auto infPath = FaxInfPath(m_choice.programFiles, setup::kDifxPathCapacity);
  if (!infPath) return;
  // Loading the library again rewrites both function pointers, so InstallPackageByDifx uses this
  // load's entry points until FreeLibrary below.
  HMODULE difx = LoadDifxLibrary();
  if (!difx) return;
  // Only "no such device" is acted on, and every other result is ignored. In that case the devices
  // of every fax model listed under ID are flagged, not just those of the chosen model.
  if (InstallPackageByDifx(*infPath, kFaxPackagePauseMs) == static_cast<DWORD>(ERROR_NO_SUCH_DEVINST)) {
    ConfigList faxNames;
    GetConfigList(paths::kFaxModel, "ID", faxNames);
    for (const ConfigEntry& fax : faxNames) {
      const std::u16string flag = ConfigTextById(paths::kDeviceFlag, fax.szText);
      if (!flag.empty()) setup::FlagDevicesForReinstall(flag.c_str());
    }
  }
  FreeLibrary(difx);
}

void InstallSequence::InstallWebServerDevice() {
  const std::u16string hardwareId = ConfigTextById(paths::kEwsHardwareId, m_choice.model);
  const std::u16string inf = ConfigTextById(paths::kInfInPackage, u"EWS");
  // Both the hardware id and the INF name must be non-empty and fit 260 characters. Otherwise the
  // step returns without a message.
  if (hardwareId.empty() || inf.empty() || !Fits(hardwareId, kEwsTextCapacity) || !Fits(inf, kEwsTextCapacity)) return;
  const auto folder = setup::InstallFolder(m_choice.programFiles, kEwsPathCapacity);
  if (!folder || !Fits(*folder + inf, kEwsPathCapacity)) return;
  const std::u16string path = *folder + inf;
  if (m_choice.usbPrinterFound) {
    BOOL reboot = FALSE;
    // Like the USB fax, the driver is forced only when the model's USB printer was found. The INF
    // is staged either way, with the newer-only style that keeps the source file.
    UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), path.c_str(), INSTALLFLAG_FORCE, &reboot);
  }
  setup::StageInf(path, setup::kCopyNewer);
}

void InstallSequence::CreateNetworkFaxPrinters() {
  const std::u16string driverDirectory = setup::DriverDirectory();
  const std::u16string dependentFiles = ConfigText(paths::kFaxDependentFiles);
  const std::u16string faxDriverDll = ConfigTextById(paths::kNormalDll, u"FaxDR");
  const std::u16string faxUiDll = ConfigTextById(paths::kNormalDll, u"FaxUI");
  const std::u16string faxName = ConfigTextById(paths::kFaxModel, m_choice.model);
  // Computed before the configuration check below, so a missing fax INF only drops the driver's
  // stamp and the staging at the end; the printers are still created.
  const auto infPath = FaxInfPath(m_choice.programFiles, kFolderCapacity);
  if (dependentFiles.empty() || faxDriverDll.empty() || faxUiDll.empty() || faxName.empty()) return;

  setup::DriverRecord driver;
  driver.name = faxName;
  driver.monitor = ConfigText(paths::kLanguageMonitor);
  driver.dependentFiles = setup::DependentFileList(dependentFiles);
  driver.driverPath = driverDirectory + u"\\" + faxDriverDll;
  driver.uiPath = driverDirectory + u"\\" + faxUiDll;
  // The fax INF's date and version, as for the printer's driver.
  if (infPath) driver.stamp = setup::InfDriverVer(*infPath);
  // When a path is too long, the driver is not added, but the ports and fax printers are still
  // attempted with the configured fax driver name.
  const bool driverFits = Fits(driverDirectory, kDriverDirectoryCapacity) && Fits(driver.driverPath, kFaxDllPathCapacity) &&
                          Fits(driver.uiPath, kFaxDllPathCapacity);
  const std::u16string processor = ConfigText(paths::kPrintProcessor);
  for (const setup::FoundPrinterRecord& chosen : m_choice.chosenPrinters) {
    Sleep(kFaxDriverPauseMs);
    if (driverFits) setup::AddDriver(driver);
    DebugError(u"=== AddPrinterDriver error : %d  ===");
    // An address longer than the 48-character host field is passed over for this printer and never
    // cut, and so is an empty one.
    if (!setup::NetworkAddressFits(chosen.szAddress)) continue;
    const std::u16string port = setup::AddNetworkPort(chosen.szAddress);
    Sleep(kFaxPortPauseMs);
    if (port.empty()) continue;
    // The printer is named from the fax name and the chosen printer's trailing number, for example
    // "KORLA Fax" and "… 0003" give "KORLA Fax 0003". It uses the fax driver and the configured
    // print processor on the new port.
    HANDLE printer = setup::AddPrinterOn(setup::FaxPrinterName(faxName, chosen.szModel), port, faxName, processor);
    DebugError(u"=== AddPrinter error : %d  ===");
    setup::ClosePrinterHandle(printer);
  }
  // Staging happens once, after all printers, and only on a network connection, with the source
  // file handed over to the store.
  if (infPath && m_choice.connection == CONNECTION_NETWORK) {
    Sleep(kFaxStagePauseMs);
    setup::StageInf(*infPath, setup::kCopyDeleteSource);
  }
}
