// The spooler records the install gives for its drivers and printers, and
// the TCP/IP port of a network printer.
#pragma once

#include <optional>
#include <string>

#include "platform/win32.h"
#include "setup/operations/inf_driver_version.h"

namespace setup {

inline constexpr WCHAR kPrintEnvironment[] = u"Windows x64";
inline constexpr WCHAR kRawDatatype[] = u"RAW";

// A version-3 driver and the texts its driver record points into; the
// dependent files are a list of NUL-terminated names ended by an empty one.
// The stamp is its INF's date and version, when the INF gives them.
struct DriverRecord {
  std::u16string name, driverPath, uiPath, dependentFiles, monitor;
  std::u16string environment = kPrintEnvironment, datatype = kRawDatatype;
  std::optional<DriverVersionStamp> stamp;
};

// AddPrinterDriverW, at level 6 with the stamp when there is one, else at
// level 3; its result.
BOOL AddDriver(DriverRecord& driver);
// AddPrinterW at level 2 with the RAW datatype; the handle, which the caller
// closes with ClosePrinterHandle (a null one too).
HANDLE AddPrinterOn(std::u16string name, std::u16string port, std::u16string driver, std::u16string processor);
void ClosePrinterHandle(HANDLE printer);
// The port for a network printer's address on the product's monitor when its
// name and DLL are configured, else on the Standard TCP/IP monitor; empty
// when no port was added.
std::u16string AddNetworkPort(LPCWSTR address);

}  // namespace setup
