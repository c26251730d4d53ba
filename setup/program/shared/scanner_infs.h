// The scanner driver packages the configuration lists, which the install
// stages or installs and the removal takes from the driver store.
#pragma once

#include "setup/operations/setup_config.h"

namespace setup {

// The configured scanner INFs, each text once, in order.
ConfigList ScannerInfList();
// Keeps the first entry of every text, in order.
void RemoveDuplicateEntries(ConfigList& list);

}  // namespace setup
