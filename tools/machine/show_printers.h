// Lists the machine's printers with their ports, drivers and jobs.
#pragma once

#include <ostream>

namespace korla::tools {

void ShowPrinters(std::ostream& out);

}  // namespace korla::tools
