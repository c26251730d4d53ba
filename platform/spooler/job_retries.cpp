#include "platform/spooler/job_retries.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/winspool.h"

namespace korla::spooler {

namespace {

bool WaitsForRetry(const JobRecord& job) {
  return job.retryAt != 0 && !(job.status & (JOB_STATUS_PAUSED | JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING));
}

}  // namespace

void StartRetries() {
  std::u16string program = std::u16string(machine::kSystemDir) + u"\\spoolsv.exe";
  const auto host = machine::MapPath(program);
  struct stat st;
  if (!host || machine::StatInDrives(*host, &st) != 0) return;
  std::u16string commandLine = u"\"" + program + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

std::optional<std::uint64_t> NextRetry() {
  std::optional<std::uint64_t> next;
  for (const auto& job : Jobs())
    if (WaitsForRetry(job)) next = std::min(next.value_or(job.retryAt), job.retryAt);
  return next;
}

void RetryDueJobs() {
  const std::uint64_t now = clock::NowMs();
  for (const auto& job : Jobs())
    if (WaitsForRetry(job) && job.retryAt <= now) DeliverJob(job.id, nullptr);
}

}  // namespace korla::spooler
