// The spooler's calls into a printer's driver UI DLL (the driver's
// configuration file in the driver directory), at the moments Windows makes
// them. A driver without a UI DLL, or a DLL without the export, is passed over.
#pragma once

#include <string>
#include <vector>

#include "platform/spooler/driver_ui.h"
#include "platform/spooler/printer_store.h"

namespace korla::spooler {

// The driver's default DEVMODE for a printer (DrvConvertDevMode with
// CDM_DRIVER_DEFAULT); empty when the driver gives none.
std::vector<BYTE> DriverDefaultDevmode(std::u16string_view printer);
// The printer's default DEVMODE: the stored one, else the driver's.
std::vector<BYTE> PrinterDevmode(const PrinterRecord& printer);
// The DEVMODE a user's documents start from: the user's own defaults (level 9), else the printer's.
std::vector<BYTE> UserDevmode(const PrinterRecord& printer);
void CallPrinterEvent(std::u16string_view printer, INT event);
void CallDriverEvent(const DriverRecord& driver, DWORD event);
void CallUpgradePrinter(std::u16string_view printer);
// DevQueryPrintEx for a job's DEVMODE: false with the driver's reason when
// the job cannot print as set up.
bool QueryPrint(HANDLE printer, std::u16string_view printerName, std::vector<BYTE> devmode, std::u16string* reason);

}  // namespace korla::spooler
