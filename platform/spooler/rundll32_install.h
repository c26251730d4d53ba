// Puts the built rundll32.exe and the spooler's retry program spoolsv.exe
// into the machine's system folder, for the tools and tests that make a machine.
#pragma once

namespace korla::spooler {

bool InstallRundll32();
bool InstallSpoolerService();

}  // namespace korla::spooler
