// What a machine holds that an install or a removal changes, for tests that
// compare a machine before and after: its files (with a digest of their
// content), the registry's keys and values, the spooler's printers, drivers,
// monitors, print processors and ports, the driver store's packages and the
// INF folder's OEM copies, the device tree, the services and the running
// programs. Every item is one text "<kind> <what>", so that a difference
// names itself in a test's message.
#pragma once

#include <set>
#include <string>

#include "platform/testing/temp_machine.h"

namespace korla::testing {

struct MachineSnapshot {
  std::set<std::string> items;
};

// Read in the calling process, which uses `machine`.
MachineSnapshot TakeSnapshot(const TempMachine& machine);

// The items of `a` that `b` does not hold.
std::set<std::string> Missing(const MachineSnapshot& a, const MachineSnapshot& b);

}  // namespace korla::testing
