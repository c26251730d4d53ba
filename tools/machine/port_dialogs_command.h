// The port dialogs a printer's Ports page opens, for a person at the
// machine: add a port on a monitor, configure a port, delete a port.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korla::machine_tool {

inline constexpr const char* kPortDialogsUsage =
    "       korla-machine add-port MONITOR | configure-port PORT | delete-port PORT\n"
    "                                  the monitor's port dialogs, as a printer's Ports page opens them. The product's\n"
    "                                  monitor \"KORLA QX TCP/IP Port\" (installed by setup on a network road, not on USB)\n"
    "                                  has the port wizard Nimbrel.dll: add-port \"KORLA QX TCP/IP Port\" opens its\n"
    "                                  add-port wizard (and names the ports it added), configure-port IPP_ADDRESS_1\n"
    "                                  (a port of that monitor, as korla-machine printers lists them) its configure\n"
    "                                  dialog, delete-port deletes it.\n"
    "                                  \"Local Port\", \"Standard TCP/IP Port\" and \"USB Monitor\" have no port dialogs on\n"
    "                                  this machine (Windows error 50)\n";

// args: the command and its name. Words it does not take throw
// std::invalid_argument; a call that fails throws std::runtime_error with its error in words.
void RunPortDialog(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::machine_tool
