#include "driver/paper_table.h"

#include <array>

namespace korla::render {

namespace {

constexpr std::array<PrinterPaperEntry, 26> kPrinterPapers = {{
    {9, 2100, 2970, 5, 1, false},    {1, 2159, 2794, 5, 2, false},    {41, 2159, 3302, 5, 3, false},
    {5, 2159, 3556, 5, 4, false},    {13, 1820, 2570, 5, 5, false},   {37, 984, 1905, 5, 6, true},
    {27, 1100, 2200, 5, 7, true},    {28, 1620, 2290, 5, 8, true},    {20, 1048, 2413, 5, 9, true},
    {91, 1050, 2340, 5, 10, false},  {11, 1480, 2100, 5, 11, false},  {43, 1000, 1480, 5, 12, true},
    {73, 1200, 2350, 5, 13, false},  {263, 1850, 2600, 5, 14, false}, {264, 1950, 2700, 5, 15, false},
    {266, 1300, 1850, 5, 16, false}, {260, 1350, 1950, 5, 17, false}, {70, 1050, 1480, 5, 19, false},
    {34, 1760, 2500, 5, 20, false},  {7, 1842, 2667, 5, 21, false},   {14, 2159, 3302, 5, 22, false},
    {269, 2160, 3430, 5, 23, false}, {6, 1397, 2159, 5, 24, false},   {31, 1140, 1620, 5, 25, true},
    {270, 1200, 2300, 5, 26, true},  {271, 1250, 1760, 5, 28, false},
}};

}  // namespace

std::optional<PrinterPaperEntry> FindPrinterPaper(int code) {
  for (const PrinterPaperEntry& entry : kPrinterPapers)
    if (entry.code == code) return entry;
  return std::nullopt;
}

}  // namespace korla::render
