// The driver's values in the printer data, and the printer and driver
// information the entry points read from the spooler.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32.h"
#include "platform/spooler/winspool.h"

namespace korla::ui {

// The pairs of printer data values, each a REG_DWORD byte count and the
// REG_BINARY bytes.
enum class PrinterDataPair { Version = 0, Device = 1, UserSettings = 2, CustomPaper = 3 };

// The version record of the printer data.
struct PrinterDataRecord {
  WORD Version;
  WORD Size;
  DWORD Reserved;
};
static_assert(sizeof(PrinterDataRecord) == 8);
inline constexpr WORD kPrinterDataVersion = 0x600;

// True when both values were written; the data only after its size.
bool WritePrinterDataPair(HANDLE printer, const void* data, DWORD size, PrinterDataPair pair);
// The stored bytes; empty when the size or the data cannot be read or the size is 0.
std::vector<BYTE> ReadPrinterDataPair(HANDLE printer, PrinterDataPair pair);

// Spooler information blocks, each in its own allocation; null when it
// cannot be read.
struct InfoDeleter {
  void operator()(void* block) const { ::operator delete(block); }
};
template <class T>
using InfoBlock = std::unique_ptr<T, InfoDeleter>;

InfoBlock<PRINTER_INFO_2W> GetPrinterInfo2(HANDLE printer);
InfoBlock<PRINTER_INFO_4W> GetPrinterInfo4(HANDLE printer);
InfoBlock<PRINTER_INFO_8W> GetPrinterInfo8(HANDLE printer);
InfoBlock<DRIVER_INFO_2W> GetDriverInfo2(HANDLE printer);

}  // namespace korla::ui
