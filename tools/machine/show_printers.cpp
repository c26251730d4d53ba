#include "tools/machine/show_printers.h"

#include <vector>

#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace korla::tools {
namespace {

std::string Text(const char16_t* s) { return text::Utf16ToUtf8(text::View(s)); }

// Runs a spooler enumeration with the two-call size protocol.
template <class Enumerate>
std::vector<BYTE> Enumerated(Enumerate enumerate, DWORD* count) {
  DWORD needed = 0;
  enumerate(nullptr, 0, &needed, count);
  std::vector<BYTE> buffer(needed);
  if (!enumerate(buffer.data(), needed, &needed, count)) *count = 0;
  return buffer;
}

}  // namespace

void ShowPrinters(std::ostream& out) {
  DWORD printers = 0;
  auto list = Enumerated(
      [](LPBYTE buffer, DWORD size, DWORD* needed, DWORD* count) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, count);
      },
      &printers);
  if (printers == 0) out << "no printers\n";
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(list.data());
  for (DWORD i = 0; i < printers; ++i) {
    out << Text(info[i].pPrinterName) << "\n  driver: " << Text(info[i].pDriverName)
        << "\n  port:   " << Text(info[i].pPortName) << "\n  jobs:   " << info[i].cJobs << "\n";
    HANDLE printer = nullptr;
    if (!OpenPrinterW(info[i].pPrinterName, &printer, nullptr)) continue;
    DWORD jobs = 0;
    auto jobList = Enumerated(
        [printer](LPBYTE buffer, DWORD size, DWORD* needed, DWORD* count) {
          return EnumJobsW(printer, 0, 1000, 1, buffer, size, needed, count);
        },
        &jobs);
    const auto* job = reinterpret_cast<const JOB_INFO_1W*>(jobList.data());
    for (DWORD j = 0; j < jobs; ++j)
      out << "    job " << job[j].JobId << " \"" << Text(job[j].pDocument) << "\" " << Text(job[j].pStatus) << "\n";
    ClosePrinter(printer);
  }
}

}  // namespace korla::tools
