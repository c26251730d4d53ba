/*
 * Opens the named printer, shows one of its driver's sheets, and closes the handle before
 * reporting how the sheet ended. Properties and preferences open with full access when the user
 * has it and otherwise with default access. The defaults sheet needs full access and fails without
 * it. Tell turns the dialog's answer into a line of output or an error.
 */
#include "tools/machine/printer_properties.h"

#include <stdexcept>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/spooler/printer_folder.h"
#include "platform/spooler/winspool.h"
#include "tools/common/windows_error.h"

namespace korla::machine_tool {
namespace {

// The printer named by the command's one word, opened to change it when the
// user may (with `administer`, only so), else to look and print.
HANDLE OpenNamed(const std::vector<std::string>& args, bool administer) {
  // Full access is tried first. Only when administer is false does a failed attempt fall back to
  // default access, so a user without rights can still view the sheets. The error reported is the
  // one from the last failed open.
  if (args.size() != 2) throw std::invalid_argument(args[0] + " takes a printer's name");
  std::u16string name = text::Utf8ToUtf16(args[1]);
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (OpenPrinterW(name.data(), &printer, &all) || (!administer && OpenPrinterW(name.data(), &printer, nullptr)))
    return printer;
  throw std::runtime_error("cannot open printer \"" + args[1] + "\"" + (administer ? " to change it" : "") + ": " +
                           tools::WindowsErrorText(GetLastError()) + "; korla-machine printers lists the printers");
}

// IDOK prints what was stored and IDCANCEL says nothing changed; any other answer is taken to mean
// the driver showed no sheet.
void Tell(const std::vector<std::string>& args, LONG answer, std::ostream& out, const char* stored) {
  const DWORD error = GetLastError();
  if (answer == IDOK) out << stored << "\n";
  else if (answer == IDCANCEL) out << "cancelled: the settings stay as they were\n";
  else throw std::runtime_error("the driver of \"" + args[1] + "\" shows no printing settings: " + tools::WindowsErrorText(error));
}

}  // namespace

void ShowPrinterProperties(const std::vector<std::string>& args, std::ostream&) {
  HANDLE printer = OpenNamed(args, false);
  const BOOL shown = PrinterProperties(nullptr, printer);
  // The handle is closed before the result is checked, so a failed sheet does not leave the
  // printer open.
  ClosePrinter(printer);
  if (!shown) throw std::runtime_error("the driver of \"" + args[1] + "\" shows no printer properties");
}

void ShowPrintingPreferences(const std::vector<std::string>& args, std::ostream& out) {
  HANDLE printer = OpenNamed(args, false);
  const LONG answer = spooler::ShowPrintingPreferences(nullptr, printer);
  ClosePrinter(printer);
  Tell(args, answer, out, "stored as your printing preferences: your next documents start from them");
}

void ShowPrintingDefaults(const std::vector<std::string>& args, std::ostream& out) {
  HANDLE printer = OpenNamed(args, true);
  const LONG answer = spooler::ShowPrintingDefaults(nullptr, printer);
  ClosePrinter(printer);
  Tell(args, answer, out, "stored as the printer's defaults for every user without preferences of their own");
}

}  // namespace korla::machine_tool
