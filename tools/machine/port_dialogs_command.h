// The port dialogs a printer's Ports page opens, for a person at the
// machine: add a port on a monitor, configure a port, delete a port.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

inline constexpr const char* kPortDialogsUsage =
    "       korla-machine add-port MONITOR | configure-port PORT | delete-port PORT\n"
    "                                  the monitor's port dialogs, as a printer's Ports page opens them\n";

// args: the command and its name. Words it does not take throw
// std::invalid_argument; a call that fails throws std::runtime_error with its error in words.
void RunPortDialog(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
