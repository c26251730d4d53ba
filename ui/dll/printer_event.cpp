// DrvPrinterEvent: when a printer is set up or its cache refreshed, the
// driver's current record becomes the user's printer data and the printer's
// default DEVMODE.
#include "platform/win32.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/winspool.h"
#include "ui/lang/module_context.h"
#include "ui/dll/printer_data.h"
#include "ui/dll/ui_data.h"

using namespace korla::ui;

namespace {

using RevertToPrinterSelfFn = HANDLE(WINAPI*)();
using ImpersonatePrinterClientFn = BOOL(WINAPI*)(HANDLE);

// Writes the driver's record for the printer; false when it wrote nothing.
bool StoreDriverRecord(HANDLE printer) {
  DriverUIData* data = CreateUIData(printer, nullptr);
  if (!data) return false;
  WritePrinterDataPair(printer, &data->Record, sizeof data->Record, PrinterDataPair::UserSettings);
  if (auto info = GetPrinterInfo8(printer)) {
    info->pDevMode = &data->Record.Public;
    SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(info.get()), 0);
  }
  DestroyUIData(data);
  return true;
}

// Stores the record as the spooler itself, then speaks for the client again.
BOOL RefreshAsSpooler(LPWSTR printerName) {
  HMODULE spoolss = LoadLibraryInContext(u"spoolss.dll");
  if (!spoolss) return FALSE;
  auto revert = reinterpret_cast<RevertToPrinterSelfFn>(
      reinterpret_cast<void*>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
  auto impersonate = reinterpret_cast<ImpersonatePrinterClientFn>(
      reinterpret_cast<void*>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
  if (!revert || !impersonate) {
    FreeLibrary(spoolss);
    return FALSE;
  }
  HANDLE token = revert();
  HANDLE printer = nullptr;
  BOOL result = FALSE;
  if (OpenPrinterW(printerName, &printer, nullptr)) {
    result = StoreDriverRecord(printer) ? TRUE : FALSE;
    ClosePrinter(printer);
  }
  if (token) impersonate(token);
  FreeLibrary(spoolss);
  return result;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  if (DriverEvent == PRINTER_EVENT_CACHE_REFRESH) return RefreshAsSpooler(pPrinterName);
  if (DriverEvent != PRINTER_EVENT_INITIALIZE) return TRUE;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(pPrinterName, &printer, &defaults)) return FALSE;
  const bool stored = StoreDriverRecord(printer);
  ClosePrinter(printer);
  return stored ? TRUE : FALSE;
}
