// The printer list of the monitor window: the entries WM_PRINTER_LIST
// carries, and what each row of the list keeps about its link.
#pragma once

#include "SM/Wardlet/issued_blocks.h"
#include "SM/Wardlet/status_record.h"

namespace korla::wardlet {

inline constexpr int kSecondTextChars = 64;
inline constexpr int kFirstTextChars = 256;

// One printer of the list; the port-name field of a status record split into
// the texts of columns 2 and 1.
struct PrinterListEntry {
  WCHAR szPrinterName[kPrinterNameChars];  // column 0
  WCHAR szSecondText[kSecondTextChars];    // column 2
  WCHAR szFirstText[kFirstTextChars];      // column 1
  BYTE byStatus;                           // kStatusNotLinked: the name is no link
  BYTE byValueCode;
};
static_assert(sizeof(PrinterListEntry) == sizeof(PrinterStatusRecord));

// The item data of a row, owned by the list.
struct PrinterRowData {
  DWORD bLink = 0;   // 1 when the name is a link
  RECT rcLink{};     // where the link text was last drawn, in list coordinates
};

// The entry arrays on their way to the monitor window (WM_PRINTER_LIST).
IssuedBlocks<PrinterListEntry>& IssuedPrinterLists();

}  // namespace korla::wardlet
