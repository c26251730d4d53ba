// Removal of what the print spooler holds of the package: the printer
// drivers of every model and its fax printer, the port and language
// monitors, and the files of the COPYFILES lists.
#pragma once

namespace setup {

// While the spooler runs: each model's fax driver and driver (300 ms before
// each), then the port and language monitors. Then the spooler is stopped,
// the x64 and common files deleted, and the spooler started again. A spooler
// that was not running at the start, or will not stop, keeps every file;
// one that was stopped is started. Each service wait ends after 30 seconds.
void UninstallPrintingParts();

}  // namespace setup
