// korla-machine printer-properties NAME: shows a printer's properties (its
// driver's device sheet) as the printers folder does, until it is closed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

// 0 when the sheet was shown, 1 when it could not be, 2 for bad arguments.
int ShowPrinterProperties(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
