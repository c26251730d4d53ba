// Puts the built rundll32.exe into the machine's system folder, for the
// tools and tests that make a machine.
#pragma once

namespace korla::spooler {

bool InstallRundll32();

}  // namespace korla::spooler
