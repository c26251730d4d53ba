// A printer's sheets as the printers folder shows them, until they are closed:
// korla-machine printer-properties NAME (its driver's device sheet),
// printing-preferences NAME (the document sheet on the user's defaults, which
// OK stores for the user) and printing-defaults NAME (on the printer's defaults
// for every user, which OK stores; needs the right to administer the printer).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

// Words they do not take throw std::invalid_argument; a printer that cannot be
// opened or shows no sheet throws std::runtime_error saying so.
void ShowPrinterProperties(const std::vector<std::string>& args, std::ostream& out);
void ShowPrintingPreferences(const std::vector<std::string>& args, std::ostream& out);
void ShowPrintingDefaults(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
