// DocumentPropertiesW, AdvancedDocumentPropertiesW and PrinterProperties: the
// printer's driver UI DLL answers without a sheet, or shows its document or
// device sheet through the common property-sheet host (compstui.dll's
// CommonPropertySheetUIW), as on Windows. Also the printers folder's
// "Printing Preferences" and "Printing Defaults" of a printer.
#include <cstddef>
#include <functional>
#include <type_traits>

#include "platform/kernel/module.h"
#include "platform/kernel/system_texts.h"
#include "platform/kernel/text.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/printer_folder.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/user/compstui.h"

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

// The driver's document sheet under the spooler's own title, as the spooler's
// sheet function that holds the driver's gives it: every step is the
// driver's, and the header the driver fills gets the title. The driver's
// request comes first, so the driver is handed it as it expects.
struct TitledRequest {
  DOCUMENTPROPERTYHEADER header;
  SheetFunction driver;
  LPCWSTR title;
};
static_assert(std::is_standard_layout_v<TitledRequest> && offsetof(TitledRequest, header) == 0);

LONG WINAPI TitledSheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  const auto* titled = reinterpret_cast<const TitledRequest*>(info->lParamInit);
  const LONG answer = titled->driver(info, lParam);
  if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER && answer > 0) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    header->Flags &= static_cast<WORD>(~PSUIHDRF_PROPTITLE);
    header->pTitle = const_cast<LPWSTR>(titled->title);
  }
  return answer;
}

// The document sheet titled "<printer> <title>": IDOK, IDCANCEL or -1.
LONG PromptSheets(HWND owner, HANDLE printer, std::u16string name, PDEVMODEW out, DWORD cbOut, PDEVMODEW in,
                  DWORD mode, korla::system_texts::Text title) {
  return WithDriverEntry(name, "DrvDocumentPropertySheets", [&](SheetFunction sheets) -> LONG {
    const std::u16string caption = korla::system_texts::Title(title, name);
    TitledRequest request{{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, name.data(), in, out, cbOut, mode}, sheets,
                          caption.c_str()};
    const LONG answer = ShowSheet(owner, TitledSheets, reinterpret_cast<LPARAM>(&request));
    return answer == kSheetOk ? IDOK : answer == kSheetCancel ? IDCANCEL : -1;
  });
}

// The document sheet on `in`, its result in `out` (both of the driver's size):
// IDOK, IDCANCEL or -1.
LONG PromptDocument(HWND owner, HANDLE printer, const std::u16string& name, std::vector<BYTE>& out, std::vector<BYTE>& in,
                    korla::system_texts::Text title) {
  auto* dmOut = reinterpret_cast<PDEVMODEW>(out.data());
  auto* dmIn = in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(in.data());
  const DWORD mode = DM_OUT_BUFFER | (dmIn ? DM_IN_BUFFER : 0);
  if (CallSheets(printer, name, dmOut, static_cast<DWORD>(out.size()), dmIn, mode) <= 0) return -1;
  return PromptSheets(owner, printer, name, dmOut, static_cast<DWORD>(out.size()), dmIn, mode | DM_IN_PROMPT, title);
}

// The DEVMODE of a level (8 the printer's defaults, 9 the user's), empty when there is none.
std::vector<BYTE> DefaultsAt(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_8W)));
  if (!GetPrinterW(printer, level, info.data(), static_cast<DWORD>(info.size()), &needed)) return {};
  const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_8W*>(info.data())->pDevMode;
  if (!dm) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  return {bytes, bytes + dm->dmSize + dm->dmDriverExtra};
}

// The printers folder's sheet on the defaults stored at `level` (for the
// user's, the printer's while the user has none), stored there on OK.
LONG PromptDefaults(HWND owner, HANDLE printer, DWORD level, korla::system_texts::Text title) {
  const auto state = LookupPrinter(printer);
  if (!state) return -1;
  const LONG size = CallSheets(printer, state->name, nullptr, 0, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return -1;
  std::vector<BYTE> in = DefaultsAt(printer, level), out(static_cast<std::size_t>(size));
  if (in.empty() && level == 9) in = DefaultsAt(printer, 8);
  const LONG answer = PromptDocument(owner, printer, state->name, out, in, title);
  if (answer != IDOK) return answer;
  PRINTER_INFO_8W stored{reinterpret_cast<PDEVMODEW>(out.data())};
  return SetPrinterW(printer, level, reinterpret_cast<LPBYTE>(&stored), 0) ? IDOK : -1;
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
        result = PromptSheets(hWnd, hPrinter, state->name, out, static_cast<DWORD>(size), in, fMode,
                              korla::system_texts::Text::kPrintingPreferencesTitle);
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

namespace korla::spooler {

LONG ShowPrintingPreferences(HWND owner, HANDLE printer) {
  return PromptDefaults(owner, printer, 9, system_texts::Text::kPrintingPreferencesTitle);
}

LONG ShowPrintingDefaults(HWND owner, HANDLE printer) {
  const auto state = LookupPrinter(printer);
  if (!state) return -1;
  if (!(state->access & PRINTER_ACCESS_ADMINISTER)) return SetLastError(ERROR_ACCESS_DENIED), -1;
  return PromptDefaults(owner, printer, 8, system_texts::Text::kPrintingDefaultsTitle);
}

}  // namespace korla::spooler
