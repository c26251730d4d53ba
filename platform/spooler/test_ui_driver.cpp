// A small printer driver UI DLL for the spooler tests. Its default DEVMODE
// is a public part of 220 bytes and an 8-byte private part "TESTPRIV"; it
// refuses to print 99 copies, and notes every event it gets as printer data
// "Event<n>" (printer events) and "Upgraded", or in the debug log (driver
// events, with the machine's tick count). Its document and device sheets have
// one page: the document page edits the copies of the output DEVMODE, the
// device page notes the request's flags as printer data "DeviceFlags" when
// applied.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/winspool.h"
#include "platform/user/compstui.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"

namespace {

HINSTANCE g_module = nullptr;

constexpr WORD kPrivateSize = 8;
constexpr LONG kRecordSize = sizeof(DEVMODEW) + kPrivateSize;

void FillDefault(DEVMODEW* dm, LPCWSTR printer) {
  std::memset(dm, 0, kRecordSize);
  const std::u16string_view name = korla::text::View(printer);
  std::copy_n(name.data(), std::min<std::size_t>(name.size(), CCHDEVICENAME - 1), dm->dmDeviceName);
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmDriverVersion = 0x600;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kPrivateSize;
  dm->dmFields = DM_COPIES | DM_PAPERSIZE;
  dm->dmCopies = 1;
  dm->dmPaperSize = DMPAPER_A4;
  std::memcpy(reinterpret_cast<BYTE*>(dm) + sizeof(DEVMODEW), "TESTPRIV", kPrivateSize);
}

// Writes the printer data value `name` = 1.
BOOL Note(LPWSTR printer, std::u16string name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer, &handle, &defaults)) return FALSE;
  DWORD one = 1;
  SetPrinterDataW(handle, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&one), sizeof one);
  ClosePrinter(handle);
  return TRUE;
}

// The document sheet's output DEVMODE, or a scratch one when the caller gave none.
DEVMODEW* OutputOf(PROPSHEETUI_INFO* info) {
  static thread_local DEVMODEW scratch{};
  DEVMODEW* out = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit)->pdmOut;
  return out ? out : &scratch;
}

// The page of both sheets; its lParam is the sheet's PROPSHEETUI_INFO.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  auto* info = reinterpret_cast<PROPSHEETUI_INFO*>(GetWindowLongPtrW(page, DWLP_USER));
  if (message == WM_INITDIALOG) {
    info = reinterpret_cast<PROPSHEETUI_INFO*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(info));
    if (info->UserData) SetDlgItemInt(page, 101, OutputOf(info)->dmCopies, FALSE);
    return TRUE;
  }
  if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != PSN_APPLY) return FALSE;
  if (info->UserData) {
    OutputOf(info)->dmCopies = static_cast<short>(GetDlgItemInt(page, 101, nullptr, FALSE));
  } else {
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    if (OpenPrinterW(header->pszPrinterName, &handle, &defaults)) {
      DWORD flags = header->Flags;
      SetPrinterDataW(handle, const_cast<LPWSTR>(u"DeviceFlags"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), sizeof flags);
      ClosePrinter(handle);
    }
  }
  info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
  return FALSE;
}

// A sheet of one page; `document` marks the document sheet in UserData.
LONG RunSheet(PROPSHEETUI_INFO* info, LPARAM lParam, bool document, LPWSTR printer) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      PROPSHEETPAGEW page{};
      page.dwSize = sizeof page;
      page.dwFlags = PSP_HASHELP;
      page.hInstance = g_module;
      page.pszTemplate = MAKEINTRESOURCEW(100);
      page.pfnDlgProc = PageProc;
      page.lParam = reinterpret_cast<LPARAM>(info);
      info->UserData = document;
      if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0))
        return -1;
      info->Result = CPSUI_CANCEL;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      header->Flags = PSUIHDRF_PROPTITLE;
      header->pTitle = printer;
      header->hInst = g_module;
      header->IconID = 64082;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      return 1;
  }
  return -1;
}

}  // namespace

extern "C" {

KORLA_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

KORLA_EXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (!info) return -1;
  return RunSheet(info, lParam, false, reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit)->pszPrinterName);
}

KORLA_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info) return RunSheet(info, lParam, true, reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit)->pszPrinterName);
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  if (!header || header->cbSize != sizeof(DOCUMENTPROPERTYHEADER)) return -1;
  if (header->fMode == 0 || !header->pdmOut) return kRecordSize;
  if (header->cbOut < static_cast<DWORD>(kRecordSize)) return -1;
  FillDefault(header->pdmOut, header->pszPrinterName);
  if ((header->fMode & DM_IN_BUFFER) && header->pdmIn && (header->pdmIn->dmFields & DM_COPIES))
    header->pdmOut->dmCopies = header->pdmIn->dmCopies;
  return 1;
}

KORLA_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printer, PDEVMODEW, PDEVMODEW out, PLONG needed, DWORD mode) {
  if (mode != CDM_DRIVER_DEFAULT || !needed) return FALSE;
  if (!out || *needed < kRecordSize) {
    *needed = kRecordSize;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *needed = kRecordSize;
  FillDefault(out, printer);
  return TRUE;
}

KORLA_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printer, INT event, DWORD, LPARAM) {
  return Note(printer, u"Event" + korla::text::Utf8ToUtf16(std::to_string(event)));
}

KORLA_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(info);
  return level == 1 && upgrade && Note(upgrade->pPrinterName, u"Upgraded");
}

KORLA_EXPORT BOOL WINAPI DrvDriverEvent(DWORD event, DWORD level, LPBYTE info, LPARAM) {
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info);
  korla::machine::AppendDebugLog("driver event " + std::to_string(event) + " level " + std::to_string(level) + " " +
                                 korla::text::Utf16ToUtf8(korla::text::View(driver->pName)) + " at " +
                                 std::to_string(GetTickCount()));
  return TRUE;
}

KORLA_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
  if (!info || !info->pDevMode || info->pDevMode->dmCopies != 99) return TRUE;
  const std::u16string reason = u"Too many copies";
  if (info->pszErrorStr && info->cchErrorStr > reason.size()) std::copy(reason.c_str(), reason.c_str() + reason.size() + 1, info->pszErrorStr);
  info->cchNeeded = static_cast<DWORD>(reason.size() + 1);
  return FALSE;
}
}
