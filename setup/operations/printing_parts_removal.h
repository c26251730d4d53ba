// Removal of what the print spooler holds of the package: the printer
// drivers of every model and its fax printer, the port and language
// monitors, and the files of the COPYFILES lists.
#pragma once

namespace setup {

// A running spooler is first stopped, to learn that it will stop; one that
// will not, or was not running at the start, keeps every part. Then, with
// the spooler running again (it answers only while it runs): each model's
// fax driver and driver (300 ms before each), the port and language
// monitors. Then the spooler is stopped once more, so that its files are
// free, the x64 and common files deleted, and the spooler started again. A
// spooler that was stopped at the start is started. Each service wait ends
// after 30 seconds.
void UninstallPrintingParts();

}  // namespace setup
