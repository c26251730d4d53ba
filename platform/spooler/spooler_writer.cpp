// A small program the concurrency tests start several times at once:
//   spooler_writer jobs <printer> <count> <tag>: spools <count> jobs, job n
//     holding the text "<tag> n";
//   spooler_writer ports <monitor> <count> <base>: adds <count> ports named
//     "<base>_<n>" through the monitor, taking the next free n each time;
//   spooler_writer change <printer> <job id> <document>: renames the job,
//     gives it priority 50 and pauses it, in one SetJobW.
#include <cstdlib>
#include <string>

#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace {

bool SpoolJob(std::u16string printer, const std::string& text) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.data(), &handle, nullptr)) return false;
  std::u16string document = u"doc";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  DWORD written = 0;
  const bool ok = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc)) != 0 &&
                  WritePrinter(handle, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written) &&
                  EndDocPrinter(handle);
  ClosePrinter(handle);
  return ok;
}

bool AddNextPort(std::u16string monitor, const std::u16string& base) {
  std::u16string xcv = u",XcvMonitor " + monitor;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(xcv.data(), &handle, &defaults)) return false;
  DWORD status = ERROR_ALREADY_EXISTS;
  for (int n = 1; n < 1000 && status == ERROR_ALREADY_EXISTS; ++n) {
    const std::u16string name = base + u"_" + korla::text::Utf8ToUtf16(std::to_string(n));
    DWORD needed = 0;
    if (!XcvDataW(handle, u"AddPort", reinterpret_cast<PBYTE>(const_cast<char16_t*>(name.c_str())),
                  static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)), nullptr, 0, &needed, &status))
      break;
  }
  ClosePrinter(handle);
  return status == ERROR_SUCCESS;
}

bool ChangeJob(std::u16string printer, DWORD id, std::u16string document) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.data(), &handle, nullptr)) return false;
  JOB_INFO_1W info{};
  info.pDocument = document.data();
  info.Priority = 50;
  const bool ok = SetJobW(handle, id, 1, reinterpret_cast<LPBYTE>(&info), JOB_CONTROL_PAUSE);
  ClosePrinter(handle);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string mode = argv[1];
  const std::u16string target = korla::text::Utf8ToUtf16(argv[2]);
  const int count = std::atoi(argv[3]);
  if (mode == "change") return ChangeJob(target, static_cast<DWORD>(count), korla::text::Utf8ToUtf16(argv[4])) ? 0 : 3;
  for (int n = 0; n < count; ++n) {
    const bool ok = mode == "jobs"    ? SpoolJob(target, std::string(argv[4]) + " " + std::to_string(n))
                    : mode == "ports" ? AddNextPort(target, korla::text::Utf8ToUtf16(argv[4]))
                                      : false;
    if (!ok) return 3;
  }
  return 0;
}
