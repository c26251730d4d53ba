/*
 * Refuses a tool's work when the machine root holds no machine.ini, printing why and where the
 * machine is looked for.
 */
#include "tools/common/machine_check.h"

#include <filesystem>
#include <system_error>

#include "platform/kernel/machine.h"

namespace korla::tools {

bool MachineIsThere(std::string_view tool, std::ostream& err) {
  std::error_code ec;
  // An error during the check counts as no machine.
  if (std::filesystem::is_regular_file(machine::Root() / "machine.ini", ec)) return true;
  err << tool << ": no machine at " << machine::Root().string() << ": run korla-machine create\n" << kMachineHelp;
  return false;
}

}  // namespace korla::tools
