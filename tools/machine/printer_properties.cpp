#include "tools/machine/printer_properties.h"

#include <stdexcept>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"
#include "tools/common/windows_error.h"

namespace korla::machine_tool {

void ShowPrinterProperties(const std::vector<std::string>& args, std::ostream&) {
  if (args.size() != 2) throw std::invalid_argument("printer-properties takes a printer's name");
  std::u16string name = text::Utf8ToUtf16(args[1]);
  // With the right to change the printer when the user has it; else to look only.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &all) && !OpenPrinterW(name.data(), &printer, nullptr))
    throw std::runtime_error("cannot open printer \"" + args[1] + "\": " + tools::WindowsErrorText(GetLastError()) +
                             "; korla-machine printers lists the printers");
  const BOOL shown = PrinterProperties(nullptr, printer);
  ClosePrinter(printer);
  if (!shown) throw std::runtime_error("the driver of \"" + args[1] + "\" shows no printer properties");
}

}  // namespace korla::machine_tool
