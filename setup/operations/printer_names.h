// Names for the network printers and ports setup creates that do not collide
// with what the spooler already holds.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace setup {

// The spooler's local printers as PRINTER_INFO_2W records, `count` of them;
// empty when there are none or they cannot be listed.
std::vector<BYTE> LocalPrinters(DWORD& count);

// The base, a blank and *number as "%.4d". *number is first raised above
// the four-digit suffix of every local printer whose name contains the base
// and is longer than it, and keeps the value used.
std::u16string MakeUniquePrinterName(const std::u16string& base, int* number);
// The base followed by a three-digit number one above the highest suffix of
// the Standard TCP/IP ports whose names contain the base ("001" when there is
// none); empty when the ports cannot be listed or more than 256 are there.
std::u16string MakeUniquePortName(const std::u16string& base);

}  // namespace setup
