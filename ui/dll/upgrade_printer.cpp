// DrvUpgradePrinter: brings the driver's version record in the printer data
// to the current version.
#include <algorithm>
#include <cstring>

#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/winspool.h"
#include "ui/dll/printer_data.h"

using namespace korla::ui;

WINAPI_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (Level != 1 || !info || !OpenPrinterW(info->pPrinterName, &printer, &defaults)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PrinterDataRecord record{kPrinterDataVersion, sizeof(PrinterDataRecord), 0};
  const std::vector<BYTE> stored = ReadPrinterDataPair(printer, PrinterDataPair::Version);
  if (stored.size() >= sizeof(WORD) * 2) {
    WORD version, size;
    std::memcpy(&version, stored.data(), sizeof version);
    std::memcpy(&size, stored.data() + sizeof version, sizeof size);
    if (version < kPrinterDataVersion) {
      // An older record keeps what it holds within the new record's size.
      PrinterDataRecord upgraded{};
      std::memcpy(&upgraded, stored.data(), std::min<std::size_t>({size, stored.size(), sizeof upgraded}));
      upgraded.Version = kPrinterDataVersion;
      upgraded.Size = sizeof(PrinterDataRecord);
      record = upgraded;
    } else {
      std::memcpy(&record, stored.data(), std::min(stored.size(), sizeof record));
    }
  }
  WritePrinterDataPair(printer, &record, sizeof record, PrinterDataPair::Version);
  ClosePrinter(printer);
  return TRUE;
}
