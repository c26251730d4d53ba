// DocumentPropertiesW and AdvancedDocumentPropertiesW: the driver UI DLL's
// DrvDocumentPropertySheets without a property sheet. Showing the sheet
// belongs to the window system's property-sheet host; until it is there a
// prompt is answered as if the user took the settings unchanged.
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"

using namespace korla::spooler;

namespace {

// Runs the no-dialog request on the printer's UI DLL; -1 with the last error on failure.
LONG CallSheets(HANDLE printer, std::u16string name, PDEVMODEW out, DWORD cbOut, PDEVMODEW in, DWORD mode) {
  const auto record = LoadPrinter(name);
  const auto driver = record ? LoadDriver(record->driver) : std::nullopt;
  if (!driver) return SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER), -1;
  const std::u16string path = DriverFilePath(driver->configFile);
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return -1;
  const auto sheets = reinterpret_cast<PFN_DrvDocumentPropertySheets>(
      reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentPropertySheets")));
  LONG result = -1;
  if (sheets) {
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, name.data(), in, out, cbOut, mode};
    result = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  }
  FreeLibrary(module);
  return result;
}

}  // namespace

WINAPI_EXPORT LONG WINAPI DocumentPropertiesW(HWND, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                              PDEVMODEW pDevModeInput, DWORD fMode) {
  HANDLE own = nullptr;
  if (!hPrinter) {
    if (!OpenPrinterW(pDeviceName, &own, nullptr)) return -1;
    hPrinter = own;
  }
  const auto state = LookupPrinter(hPrinter);
  LONG result = -1;
  if (state) {
    const LONG size = CallSheets(hPrinter, state->name, nullptr, 0, nullptr, 0);
    if (fMode == 0 || size <= 0) {
      result = size;
    } else if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput) {
      SetLastError(ERROR_INVALID_PARAMETER);
    } else {
      const DWORD mode = fMode & ~DM_IN_PROMPT;
      const LONG answer = CallSheets(hPrinter, state->name, (mode & DM_OUT_BUFFER) ? pDevModeOutput : nullptr,
                                     static_cast<DWORD>(size), (mode & DM_IN_BUFFER) ? pDevModeInput : nullptr, mode);
      result = answer > 0 ? IDOK : -1;
    }
  }
  if (own) ClosePrinter(own);
  return result;
}

WINAPI_EXPORT LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                      PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput) {
  if (!pDevModeOutput) return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, nullptr, nullptr, 0);
  const LONG answer = DocumentPropertiesW(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput,
                                          DM_IN_PROMPT | DM_OUT_BUFFER | (pDevModeInput ? DM_IN_BUFFER : 0));
  return answer == IDOK ? 1 : 0;
}
