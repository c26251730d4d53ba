// korla-machine printer-properties NAME: shows a printer's properties (its
// driver's device sheet) as the printers folder does, until it is closed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

// Words it does not take throw std::invalid_argument; a printer that cannot be
// opened or shows no sheet throws std::runtime_error saying so.
void ShowPrinterProperties(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
