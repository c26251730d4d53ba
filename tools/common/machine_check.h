// The machine a tool works on must be there. A mistyped KORLA_MACHINE names a
// folder that holds no machine; a tool that went on would make a machine's
// files there (a registry, a runtime folder) or fail later on something it
// did not find, saying nothing of the cause.
#pragma once

#include <ostream>
#include <string_view>

namespace korla::tools {

// Where a machine is looked for, for usages and refusals.
inline constexpr const char* kMachineHelp =
    "The machine is the folder KORLA_MACHINE names; without it, $XDG_DATA_HOME/korla/machine\n"
    "(~/.local/share/korla/machine).\n";

// Whether the machine folder (KORLA_MACHINE, else the default machine) holds a
// machine; when it does not, `tool` says so on `err` ("no machine at X: run
// korla-machine create", and where the machine is looked for) and nothing is
// made there.
bool MachineIsThere(std::string_view tool, std::ostream& err);

}  // namespace korla::tools
