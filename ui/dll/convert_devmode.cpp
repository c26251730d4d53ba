// DrvConvertDevMode: the spooler's DEVMODE conversions and the driver's
// default DEVMODE of a printer.
#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/winspool.h"
#include "ui/devmode/devmode_convert.h"
#include "ui/devmode/devmode_init.h"
#include "ui/dll/printer_data.h"
#include "ui/lang/language_setting.h"

namespace {

BOOL DriverDefault(LPWSTR printerName, PDEVMODEW output, PLONG count) {
  constexpr LONG kRecordSize = sizeof(DriverDevmode);
  if (*count < kRecordSize || !output) {
    *count = kRecordSize;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *count = kRecordSize;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName, &printer, nullptr)) return FALSE;
  BOOL result = FALSE;
  if (auto driver = korla::ui::GetDriverInfo2(printer)) {
    // Made outside any sheet, the defaults speak the language setup stored for the driver.
    korla::ui::SetDriverNameForLanguage(driver->pName);
    result = InitDriverDevmode(reinterpret_cast<DriverDevmode*>(output), driver->pName) ? TRUE : FALSE;
  }
  ClosePrinter(printer);
  return result;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                            DWORD fMode) {
  if (pcbNeeded && fMode == CDM_DRIVER_DEFAULT) return DriverDefault(pPrinterName, pdmOut, pcbNeeded);
  return ConvertCallerDevmode(pdmIn, pdmOut, pcbNeeded, fMode);
}
