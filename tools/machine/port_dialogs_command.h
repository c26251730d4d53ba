// The port dialogs a printer's Ports page opens, for a person at the
// machine: add a port on a monitor, configure a port, delete a port.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

inline constexpr const char* kPortDialogsUsage =
    "       korla-machine add-port MONITOR | configure-port PORT | delete-port PORT\n";

// args: the command and its name. 0 when the dialog's call succeeded, 1
// when it failed (its error is written), 2 for a wrong command line.
int RunPortDialog(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
