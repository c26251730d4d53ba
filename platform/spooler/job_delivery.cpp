#include "platform/spooler/job_delivery.h"

#include "platform/spooler/delivery.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"

namespace korla::spooler {

void DeliverJob(JobRecord& job, HANDLE handle) {
  job.status &= ~(JOB_STATUS_ERROR | JOB_STATUS_BLOCKED_DEVQ | JOB_STATUS_SPOOLING);
  job.statusText.clear();
  const auto printer = LoadPrinter(job.printer);
  if (!printer) {
    job.status |= JOB_STATUS_ERROR;
    job.statusText = u"The printer is gone";
    SaveJob(job);
    return;
  }
  if ((job.status & JOB_STATUS_PAUSED) || (printer->status & PRINTER_STATUS_PAUSED)) {
    SaveJob(job);
    return;
  }
  std::u16string reason;
  if (!QueryPrint(handle, printer->name, job.devmode, &reason)) {
    job.status |= JOB_STATUS_BLOCKED_DEVQ;
    job.statusText = reason;
    SaveJob(job);
    return;
  }
  job.status |= JOB_STATUS_PRINTING;
  SaveJob(job);
  const std::u16string portName = printer->port.substr(0, printer->port.find(u','));
  const auto port = FindPort(portName);
  std::u16string message;
  const DWORD error = port ? Deliver(*port, SpoolFilePath(job.id), job.outputFile, &message) : ERROR_UNKNOWN_PORT;
  if (error == ERROR_SUCCESS) {
    DeleteJob(job.id);
    return;
  }
  job.status = (job.status & ~JOB_STATUS_PRINTING) | JOB_STATUS_ERROR;
  job.statusText = message.empty() ? u"Port " + portName + u" is unknown" : message;
  SaveJob(job);
}

void DeliverWaitingJobs(std::u16string_view printer) {
  for (auto& job : Jobs(printer))
    if (!(job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED))) DeliverJob(job, nullptr);
}

}  // namespace korla::spooler
