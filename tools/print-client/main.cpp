// korla-print: prints a document through GDI on a printer of the machine
// (the one KORLA_MACHINE names), the way an application does.
//   korla-print [options] [test | FILE.pdf | FILE.png | FILE.jpg]
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/machine_check.h"
#include "tools/print-client/document.h"
#include "tools/print-client/print_job.h"
#include "tools/print-client/print_options.h"

int main(int argc, char** argv) {
  korla::print::CommandLine line = korla::print::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::cout << korla::print::kUsage;
    return 0;
  }
  if (!line.error.empty()) {
    std::cerr << "korla-print: " << line.error << "\n(korla-print --help lists the options)\n";
    return 2;
  }
  if (!korla::tools::MachineIsThere("korla-print", std::cerr)) return 1;
  std::string error;
  auto document = korla::print::OpenDocument(line.document, &error);
  if (!document) {
    std::cerr << "korla-print: " << line.document << ": " << error << "\n";
    return 1;
  }
  if (line.options.documentName.empty()) line.options.documentName = korla::print::DocumentName(line.document);
  return korla::print::PrintDocument(*document, line.options, std::cout, std::cerr);
}
