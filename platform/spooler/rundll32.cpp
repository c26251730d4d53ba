// rundll32.exe of the machine: runs the printer-removal command of the
// printer UI, "printui.dll,PrintUIEntry /dl /n <printer> [/q]". Nothing else
// is offered; other commands end with ERROR_INVALID_PARAMETER. The exit code
// is 0 when the command did its work, else the Windows error.
#include <string>
#include <vector>

#include "platform/kernel/command_line.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace {

using korla::text::EqualsNoCase;

DWORD DeletePrinterNamed(std::u16string name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return GetLastError();
  const DWORD error = DeletePrinter(printer) ? ERROR_SUCCESS : GetLastError();
  ClosePrinter(printer);
  return error;
}

DWORD PrintUIEntry(const std::vector<std::u16string>& args) {
  bool remove = false;
  std::u16string printer;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (EqualsNoCase(args[i], u"/dl")) remove = true;
    else if (EqualsNoCase(args[i], u"/n") && i + 1 < args.size()) printer = args[++i];
    else if (!EqualsNoCase(args[i], u"/q")) return ERROR_INVALID_PARAMETER;
  }
  // Quiet or not, the removal shows nothing: its result is the exit code.
  if (!remove || printer.empty()) return ERROR_INVALID_PARAMETER;
  return DeletePrinterNamed(printer);
}

}  // namespace

int main() {
  const auto args = korla::kernel::SplitCommandLine(korla::text::View(GetCommandLineW()));
  if (args.size() < 2 || !EqualsNoCase(args[1], u"printui.dll,PrintUIEntry")) return ERROR_INVALID_PARAMETER;
  return static_cast<int>(PrintUIEntry(std::vector<std::u16string>(args.begin() + 2, args.end())));
}
