// Puts the built command processor into the machine's system folder as
// cmd.exe, for the tools and tests that make a machine.
#pragma once

namespace korla::shell {

bool InstallCommandProcessor();

}  // namespace korla::shell
