// Jobs that did not reach their port are tried again, as a print queue does:
// each keeps the machine time of its next try, and the spooler's retry
// program (spoolsv.exe in the system folder) waits for it on the machine's
// clock and delivers the job again, until it arrives or is cancelled.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/kernel/types.h"

namespace korla::spooler {

inline constexpr std::uint64_t kRetryIntervalMs = 60000;

// Starts the retry program; it ends at once when another one runs. Without
// it in the machine, failed jobs wait for a restart or the printer's next job.
void StartRetries();
// The machine time of the earliest try to come, or nullopt when no job waits for one.
KORLA_EXPORT std::optional<std::uint64_t> NextRetry();
// Delivers the jobs whose try is due.
KORLA_EXPORT void RetryDueJobs();

}  // namespace korla::spooler
