// Printers and drivers as the registry keeps them:
// ...\Print\Printers\<name> (with its PrinterDriverData subkey) and
// ...\Print\Environments\Windows x64\Drivers\Version-3\<driver>.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::spooler {

inline constexpr std::u16string_view kEnvironment = u"Windows x64";
inline constexpr std::u16string_view kDriverFilesDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

struct PrinterRecord {
  std::u16string name;
  std::u16string share;
  std::u16string port;
  std::u16string driver;
  std::u16string comment;
  std::u16string location;
  std::u16string sepFile;
  std::u16string printProcessor;
  std::u16string datatype;
  std::u16string parameters;
  DWORD attributes = 0;
  DWORD priority = 0;
  DWORD defaultPriority = 0;
  DWORD startTime = 0;
  DWORD untilTime = 0;
  DWORD status = 0;
  std::vector<BYTE> devmode;  // the printer's default DEVMODE, empty when none is stored
  // Set for a printer connection only (never stored): its server ("\\server")
  // and the machine's printer that serves it.
  std::u16string server;
  std::u16string queue;
};

struct DriverRecord {
  DWORD version = 3;
  std::u16string name;
  // File names inside the driver directory's "3" folder.
  std::u16string driverFile;
  std::u16string dataFile;
  std::u16string configFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitor;
  std::u16string datatype;
  std::vector<std::u16string> previousNames;
  FILETIME driverDate{};
  ULONGLONG driverVersion = 0;
  std::u16string manufacturer;
  std::u16string oemUrl;
  std::u16string hardwareId;
  std::u16string provider;

  // The files of the driver, all but empty names.
  std::vector<std::u16string> Files() const;
};

std::u16string PrinterKeyPath(std::u16string_view name);
std::optional<PrinterRecord> LoadPrinter(std::u16string_view name);
// Writes the printer's values (creating its keys); the caller holds a transaction.
LONG SavePrinter(const PrinterRecord& printer);
std::vector<std::u16string> PrinterNames();

// The user's own settings of printers (GetPrinterW level 9), one value per printer.
inline constexpr std::u16string_view kPerUserDevmodeKey = u"Printers\\DevModePerUser";
std::vector<BYTE> PerUserDevmode(std::u16string_view printer);

std::optional<DriverRecord> LoadDriver(std::u16string_view name);
LONG SaveDriver(const DriverRecord& driver);
std::vector<std::u16string> DriverNames();
// The Windows path of a driver file.
std::u16string DriverFilePath(std::u16string_view file);

// The name under which a print processor is installed ("WinPrint" is built in).
std::optional<std::u16string> FindPrintProcessor(std::u16string_view name);

// Whether the machine's user may change the spooler's state (an elevated
// administrator); sets ERROR_ACCESS_DENIED when not.
bool MayAdminister();

}  // namespace korla::spooler
