// The install sequence the install thread runs (doInstall) and its steps:
// the package copy, product keys, scanner parts, push-scan monitor, driver,
// ports and printers by the road the system and the connection select, the
// fax and web-server devices, device marking, the default printer, the
// Uninstall entry and shortcuts. It reads the frame's choice and reports
// through the page's InstallReport.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/difx/difxapi.h"
#include "setup/operations/setup_config.h"
#include "setup/program/install/steps/install_choice.h"
#include "setup/program/install/steps/install_report.h"

class InstallSequence {
 public:
  InstallSequence(InstallChoice choice, InstallReport& report);

  // The whole installation; 1 when it ran to its end, 0 when the package
  // copy failed. Ends the process on a fatal precondition.
  int doInstall();
  void WriteProductKeys();
  // Step 12: devices of the other models (every model on the Windows 7
  // network road) flagged for reinstallation, with their fax devices.
  void MarkDevicesForReinstall();

  // The package copy and its two copies outside the install folder.
  int CopyPackageFiles();
  void CopyTwainFiles();
  void CopyProgramFiles();

  // Language monitor, driver, print processor, ports and printers through
  // the spooler, and the printer INF staged.
  void InstallPrintingComponents();
  void StartPushScanMonitor();
  void SetNewDefaultPrinter();

  // Driver packages through the package's DIFx library.
  HMODULE LoadDifxLibrary();
  // Pre-installs, pauses and installs one package with the loaded entry
  // points; the install's result.
  DWORD InstallPackageByDifx(const std::u16string& infPath, DWORD pauseMs);
  // Every configured package. The install ends as failed (exit code 1) when
  // the DIFx library cannot be loaded, and when a package's driver is not
  // installed: anything but success, or no device yet while the printer
  // attached is not one either (the devices are then marked for plug and play).
  void InstallDriverPackages();

  void InstallScannerByDifx();
  void InstallScannerByInf();
  void CreateScanAppShortcut(const std::u16string& installFolder);

  int InstallUsbFaxByInf();
  void InstallUsbFaxByDifx();
  void InstallWebServerDevice();
  void CreateNetworkFaxPrinters();

 private:
  // The DIFx library's path in the install folder, however long.
  std::u16string DifxLibraryPath() const;
  // The fatal message of a package file that is not there: its file name
  // followed by string 201.
  [[noreturn]] void ExitForMissingFile(std::u16string_view configuredPath);
  // A fatal message: the installation cannot go on.
  [[noreturn]] void ExitForFailure(const std::u16string& text);

  InstallChoice m_choice;
  InstallReport& m_report;
  // Written by every LoadDifxLibrary; valid until its step frees the library.
  DriverPackagePreinstallFn m_pfnPreinstallPrinterByDifx = nullptr;
  DriverPackageInstallFn m_pfnInstallPrinterByDifx = nullptr;
};

namespace setup {

// DIFx is loaded from the install folder when that folder and its name fit
// this buffer; the package steps that then join paths to the same folder rely
// on it fitting.
inline constexpr std::size_t kDifxPathCapacity = 130;

// The dependent files of a driver record: the "#"-separated names as a
// list of NUL-terminated names ended by an empty one.
std::u16string DependentFileList(std::u16string_view text);
// Whether a chosen printer's address fits the port record's host address
// (48 characters); longer ones are passed over, never cut.
bool NetworkAddressFits(std::u16string_view address);
// A fax printer's name: the fax name and the last five characters of the
// chosen printer's name (" 0003").
std::u16string FaxPrinterName(std::u16string_view faxName, std::u16string_view chosenName);
// The scan application's folder: after the leading run of its first
// character, up to the next backslash ("" without one).
std::u16string ScanAppFolderName(std::u16string_view appText);

// The install folder with a trailing backslash: Program Files and each level
// of the folder chain; nullopt when it does not fit `capacity` characters
// with its terminator.
std::optional<std::u16string> InstallFolder(std::u16string_view programFiles, std::size_t capacity);

}  // namespace setup
