#include "platform/spooler/job_delivery.h"

#include "platform/kernel/clock.h"
#include "platform/spooler/delivery.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/job_retries.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"

namespace korla::spooler {

namespace {

constexpr DWORD kNotReady = JOB_STATUS_ERROR | JOB_STATUS_BLOCKED_DEVQ;

// Ends a delivery that did not happen: the job keeps `flag` and the reason.
void Stop(DWORD id, DWORD flag, const std::u16string& reason) {
  ChangeJob(id, [&](JobRecord& job) {
    job.status = (job.status & ~JOB_STATUS_PRINTING) | flag;
    job.statusText = reason;
  });
}

}  // namespace

void DeliverJob(DWORD id, HANDLE handle) {
  // Taking the job is one change, so that only one process prints it; a job
  // still spooling, paused or printing elsewhere is left as it is.
  bool taken = false;
  const auto job = ChangeJob(id, [&](JobRecord& record) {
    taken = !(record.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED | JOB_STATUS_PRINTING));
    if (!taken) return;
    record.status = (record.status & ~kNotReady) | JOB_STATUS_PRINTING;
    record.statusText.clear();
    record.retryAt = 0;
  });
  if (!job || !taken) return;
  const auto printer = LoadPrinter(job->printer);
  if (!printer) return Stop(id, JOB_STATUS_ERROR, u"The printer is gone");
  if (printer->status & PRINTER_STATUS_PAUSED) return Stop(id, 0, {});
  std::u16string reason;
  if (!QueryPrint(handle, printer->name, job->devmode, &reason)) return Stop(id, JOB_STATUS_BLOCKED_DEVQ, reason);
  const std::u16string portName = printer->port.substr(0, printer->port.find(u','));
  const auto port = FindPort(portName);
  std::u16string message;
  const DWORD error = port ? Deliver(*port, SpoolFilePath(id), job->outputFile, &message) : ERROR_UNKNOWN_PORT;
  if (error == ERROR_SUCCESS) return DeleteJob(id);
  if (!port) return Stop(id, JOB_STATUS_ERROR, u"Port " + portName + u" is unknown");
  if (!MayWorkLater(error)) return Stop(id, JOB_STATUS_ERROR, message);
  // The printer did not take the job this time: it is tried again later.
  ChangeJob(id, [&](JobRecord& record) {
    record.status = (record.status & ~JOB_STATUS_PRINTING) | JOB_STATUS_ERROR;
    record.statusText = message;
    record.retryAt = clock::NowMs() + kRetryIntervalMs;
  });
  StartRetries();
}

void DeliverWaitingJobs(std::u16string_view printer) {
  for (const auto& job : Jobs(printer)) DeliverJob(job.id, nullptr);
}

}  // namespace korla::spooler
