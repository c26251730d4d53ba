// The papers the printer knows by its own paper codes, in tenths of a
// millimetre. Any other DMPAPER code is a custom size.
#pragma once

#include <cstdint>
#include <optional>

namespace korla::render {

struct PrinterPaperEntry {
  std::int16_t code;          // DMPAPER code
  std::int32_t width;         // tenths of a millimetre
  std::int32_t length;        // tenths of a millimetre
  std::int16_t margin;        // millimetres, on every side
  std::int16_t printerCode;
  bool manualFeedOnly;
};

// Printer paper code of A5 (DMPAPER 11) fed the other way.
inline constexpr std::int16_t kDmPaperA5 = 11;

// The row of `code`, or nothing for a custom size.
std::optional<PrinterPaperEntry> FindPrinterPaper(int code);

}  // namespace korla::render
