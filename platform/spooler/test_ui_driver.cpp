// A small printer driver UI DLL for the spooler tests. Its default DEVMODE
// is a public part of 220 bytes and an 8-byte private part "TESTPRIV"; it
// refuses to print 99 copies, and notes every event it gets as printer data
// "Event<n>" (printer events) and "Upgraded", or in the debug log (driver
// events).
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/winspool.h"

extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const unsigned char korla_resource_image[] = "";
extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const std::size_t korla_resource_image_size = 0;

namespace {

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

}  // namespace

extern "C" {

KORLA_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  if (info || !header || header->cbSize != sizeof(DOCUMENTPROPERTYHEADER)) return -1;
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
                                 korla::text::Utf16ToUtf8(korla::text::View(driver->pName)));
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
