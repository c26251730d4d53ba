// DocumentPropertiesW, AdvancedDocumentPropertiesW and PrinterProperties: the
// printer's driver UI DLL answers without a sheet, or shows its document or
// device sheet through the common property-sheet host (compstui.dll's
// CommonPropertySheetUIW), as on Windows.
#include <functional>

#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"

using namespace korla::spooler;

namespace {

using SheetFunction = LONG(WINAPI*)(PROPSHEETUI_INFO* info, LPARAM lParam);
using CommonPropertySheetUI = LONG(WINAPI*)(HWND owner, SheetFunction sheets, LPARAM lParam, LPDWORD result);

constexpr LONG kSheetOk = 1;      // CPSUI_OK
constexpr LONG kSheetCancel = 0;  // CPSUI_CANCEL

template <typename T>
T Export(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Runs `use` with an entry point of the printer's driver UI DLL; -1 with the
// last error when the driver, its DLL or the entry cannot be had.
LONG WithDriverEntry(const std::u16string& printer, const char* entry, const std::function<LONG(SheetFunction)>& use) {
  const auto record = LoadPrinter(printer);
  const auto driver = record ? LoadDriver(record->driver) : std::nullopt;
  if (!driver) return SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER), -1;
  const std::u16string path = DriverFilePath(driver->configFile);
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return -1;
  LONG result = -1;
  if (const auto function = Export<SheetFunction>(module, entry))
    result = use(function);
  else
    SetLastError(ERROR_PROC_NOT_FOUND);
  FreeLibrary(module);
  return result;
}

// Shows a sheet of the driver through the host: CPSUI_OK, CPSUI_CANCEL or -1.
LONG ShowSheet(HWND owner, SheetFunction sheets, LPARAM header) {
  HMODULE host = LoadLibraryW(u"compstui.dll");
  if (!host) return -1;
  LONG answer = -1;
  if (const auto show = Export<CommonPropertySheetUI>(host, "CommonPropertySheetUIW")) {
    DWORD result = 0;
    answer = show(owner, sheets, header, &result);
  } else {
    SetLastError(ERROR_PROC_NOT_FOUND);
  }
  FreeLibrary(host);
  return answer;
}

// The no-dialog request; -1 with the last error on failure.
LONG CallSheets(HANDLE printer, std::u16string name, PDEVMODEW out, DWORD cbOut, PDEVMODEW in, DWORD mode) {
  return WithDriverEntry(name, "DrvDocumentPropertySheets", [&](SheetFunction sheets) {
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, name.data(), in, out, cbOut, mode};
    return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  });
}

// The document sheet: IDOK, IDCANCEL or -1.
LONG PromptSheets(HWND owner, HANDLE printer, std::u16string name, PDEVMODEW out, DWORD cbOut, PDEVMODEW in,
                  DWORD mode) {
  return WithDriverEntry(name, "DrvDocumentPropertySheets", [&](SheetFunction sheets) -> LONG {
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, name.data(), in, out, cbOut, mode};
    const LONG answer = ShowSheet(owner, sheets, reinterpret_cast<LPARAM>(&header));
    return answer == kSheetOk ? IDOK : answer == kSheetCancel ? IDCANCEL : -1;
  });
}

}  // namespace

WINAPI_EXPORT LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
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
      PDEVMODEW out = (fMode & DM_OUT_BUFFER) ? pDevModeOutput : nullptr;
      PDEVMODEW in = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
      // The output holds the merged input first, so a cancelled sheet gives it back unchanged.
      const LONG answer = CallSheets(hPrinter, state->name, out, static_cast<DWORD>(size), in, fMode & ~DM_IN_PROMPT);
      result = answer > 0 ? IDOK : -1;
      if (answer > 0 && (fMode & DM_IN_PROMPT))
        result = PromptSheets(hWnd, hPrinter, state->name, out, static_cast<DWORD>(size), in, fMode);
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

WINAPI_EXPORT BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  std::u16string name = state->name;
  const WORD flags = (state->access & PRINTER_ACCESS_ADMINISTER) ? 0 : DPS_NOPERMISSION;
  const LONG answer = WithDriverEntry(name, "DrvDevicePropertySheets", [&](SheetFunction sheets) {
    DEVICEPROPERTYHEADER header{sizeof(DEVICEPROPERTYHEADER), flags, hPrinter, name.data()};
    return ShowSheet(hWnd, sheets, reinterpret_cast<LPARAM>(&header));
  });
  return answer >= 0;
}
