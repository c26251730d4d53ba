#include "tools/machine/printer_properties.h"

#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace korla::machine_tool {

int ShowPrinterProperties(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 2) return 2;
  std::u16string name = text::Utf8ToUtf16(args[1]);
  // With the right to change the printer when the user has it; else to look only.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &all) && !OpenPrinterW(name.data(), &printer, nullptr)) {
    out << "no printer \"" << args[1] << "\"\n";
    return 1;
  }
  const BOOL shown = PrinterProperties(nullptr, printer);
  ClosePrinter(printer);
  if (!shown) out << "the driver of \"" << args[1] << "\" shows no printer properties\n";
  return shown ? 0 : 1;
}

}  // namespace korla::machine_tool
