// Printing spooled jobs: the driver's check, then delivery to the printer's
// port. A job that cannot go stays spooled with its reason.
#pragma once

#include <string_view>

#include "platform/spooler/job_store.h"

namespace korla::spooler {

// Prints a finished job, unless it or its printer is paused or another
// process prints it already. `printer` is a handle for the driver's check, or
// nullptr to open one.
void DeliverJob(DWORD id, HANDLE printer);
// Prints the printer's finished jobs that are not paused (a printer resumed).
void DeliverWaitingJobs(std::u16string_view printer);

}  // namespace korla::spooler
