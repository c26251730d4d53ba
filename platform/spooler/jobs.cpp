// Jobs: documents spooled through a printer handle and delivered to the
// printer's port when they end.
#include <sys/stat.h>

#include <ctime>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/call_checks.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/write_refusals.h"

using namespace korla::spooler;
using korla::text::EqualsNoCase;
using korla::text::View;

#define ERROR_SPL_NO_STARTDOC 3004L

namespace {

SYSTEMTIME ToSystemTime(ULONGLONG fileTime) {
  constexpr ULONGLONG kEpochDifference = 116444736000000000ull;
  const ULONGLONG sinceEpoch = fileTime > kEpochDifference ? fileTime - kEpochDifference : 0;
  const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 10000000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  return {static_cast<WORD>(tm.tm_year + 1900), static_cast<WORD>(tm.tm_mon + 1), static_cast<WORD>(tm.tm_wday),
          static_cast<WORD>(tm.tm_mday),        static_cast<WORD>(tm.tm_hour),    static_cast<WORD>(tm.tm_min),
          static_cast<WORD>(tm.tm_sec),         static_cast<WORD>(sinceEpoch / 10000 % 1000)};
}

DWORD SpoolSize(DWORD id) {
  struct stat st;
  return korla::machine::StatInDrives(SpoolFilePath(id), &st) == 0 ? static_cast<DWORD>(st.st_size) : 0;
}

// The DEVMODE a new job takes: the handle's, else the user's, else the printer's.
std::vector<BYTE> JobDevmode(const PrinterHandle& state, const PrinterRecord& printer) {
  return state.devmode.empty() ? UserDevmode(printer) : state.devmode;
}

std::optional<JobRecord> PrinterJob(const PrinterHandle& state, DWORD id) {
  auto job = LoadJob(id);
  if (!job || !EqualsNoCase(job->printer, state.name)) return std::nullopt;
  return job;
}

template <class T>
void FillJob(InfoPacker& pk, T& r, const JobRecord& j, DWORD position) {
  r.JobId = j.id;
  r.pPrinterName = pk.String(j.printer);
  r.pMachineName = pk.String(u"");
  r.pUserName = pk.String(j.user);
  r.pDocument = pk.String(j.document);
  r.pDatatype = pk.String(j.datatype);
  r.pStatus = pk.StringOrNull(j.statusText);
  r.Status = j.status;
  r.Priority = j.priority;
  r.Position = position;
  r.TotalPages = j.pages;
  r.Submitted = ToSystemTime(j.submitted);
  if constexpr (std::is_same_v<T, JOB_INFO_2W>) {
    r.pNotifyName = pk.String(j.user);
    r.pPrintProcessor = pk.String(j.printProcessor);
    r.pParameters = pk.String(u"");
    r.pDriverName = pk.String(j.driver);
    r.pDevMode = static_cast<LPDEVMODEW>(pk.Bytes(j.devmode));
    r.Size = SpoolSize(j.id);
  }
}

BOOL PackJobs(const std::vector<JobRecord>& jobs, DWORD firstPosition, DWORD level, LPBYTE buffer, DWORD cbBuf,
              LPDWORD needed, LPDWORD returned) {
  auto pack = [&](auto tag) {
    using T = decltype(tag);
    return PackRecords(buffer, cbBuf, needed, returned, sizeof(T), jobs.size(), [&](InfoPacker& pk, BYTE* r, std::size_t i) {
      FillJob(pk, *reinterpret_cast<T*>(r), jobs[i], firstPosition + static_cast<DWORD>(i));
    });
  };
  if (level == 1) return pack(JOB_INFO_1W{});
  if (level == 2) return pack(JOB_INFO_2W{});
  return Fail(ERROR_INVALID_LEVEL);
}

}  // namespace

namespace korla::spooler {

BOOL EndDocument(PrinterHandle& state) {
  if (!state.job) return Fail(ERROR_SPL_NO_STARTDOC);
  state.spool.Close();
  const JobRecord job = std::move(*state.job);
  state.job.reset();
  // A job cancelled by another process meanwhile is gone.
  const auto finished = ChangeJob(job.id, [&](JobRecord& record) {
    record.pages = job.pages;
    record.status &= ~JOB_STATUS_SPOOLING;
  });
  if (finished) DeliverJob(job.id, nullptr);
  return TRUE;
}

}  // namespace korla::spooler

WINAPI_EXPORT DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return 0;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL), 0;
  const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  if (!doc) return Fail(ERROR_INVALID_PARAMETER), 0;
  const auto printer = LoadPrinter(state->name);
  if (!printer) return Fail(ERROR_INVALID_PRINTER_NAME), 0;
  std::lock_guard lock(state->mutex);
  if (state->job) return Fail(ERROR_INVALID_PRINTER_STATE), 0;
  JobRecord job;
  job.printer = printer->name;
  job.document = View(doc->pDocName);
  job.outputFile = View(doc->pOutputFile);
  job.datatype = View(doc->pDatatype);
  if (job.datatype.empty()) job.datatype = state->datatype.empty() ? printer->datatype : state->datatype;
  if (job.datatype.empty()) job.datatype = u"RAW";
  // Jobs go to the port as they are; only raw data can be printed so.
  if (!EqualsNoCase(job.datatype, u"RAW")) return Fail(ERROR_INVALID_DATATYPE), 0;
  job.user = korla::machine::GetFacts().userName;
  job.driver = printer->driver;
  job.printProcessor = printer->printProcessor;
  job.devmode = JobDevmode(*state, *printer);
  job.status = JOB_STATUS_SPOOLING;
  job.priority = DEF_PRIORITY;
  if (!CreateJob(job)) return Fail(ERROR_CANTWRITE), 0;
  if (!state->spool.Open(SpoolFilePath(job.id))) {
    DeleteJob(job.id);
    return Fail(ERROR_CANTWRITE), 0;
  }
  state->job = std::move(job);
  return state->job->id;
}

WINAPI_EXPORT BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  std::lock_guard lock(state->mutex);
  if (!state->job) return Fail(ERROR_SPL_NO_STARTDOC);
  ++state->job->pages;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  std::lock_guard lock(state->mutex);
  if (!state->job) return Fail(ERROR_SPL_NO_STARTDOC);
  const DWORD pages = state->job->pages;
  const auto saved = ChangeJob(state->job->id, [pages](JobRecord& record) { record.pages = pages; });
  return saved ? TRUE : Fail(ERROR_CANCELLED);
}

WINAPI_EXPORT BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  if (!pcWritten || (cbBuf && !pBuf)) return Fail(ERROR_INVALID_PARAMETER);
  *pcWritten = 0;
  std::lock_guard lock(state->mutex);
  if (!state->job) return Fail(ERROR_SPL_NO_STARTDOC);
  if (!JobExists(state->job->id)) return Fail(ERROR_CANCELLED);
  if (TakeWriteRefusal()) return Fail(ERROR_NOT_READY);
  if (!state->spool.Write(std::string_view(static_cast<const char*>(pBuf), cbBuf))) return Fail(ERROR_WRITE_FAULT);
  *pcWritten = cbBuf;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  std::lock_guard lock(state->mutex);
  return EndDocument(*state);
}

WINAPI_EXPORT BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  std::lock_guard lock(state->mutex);
  if (!state->job) return Fail(ERROR_SPL_NO_STARTDOC);
  state->spool.Close();
  DeleteJob(state->job->id);
  state->job.reset();
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  const auto jobs = Jobs(state->name);
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (jobs[i].id == JobId) return PackJobs({jobs[i]}, static_cast<DWORD>(i + 1), Level, pJob, cbBuf, pcbNeeded, nullptr);
  return Fail(ERROR_INVALID_PARAMETER);
}

WINAPI_EXPORT BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                                    LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  auto jobs = Jobs(state->name);
  const std::size_t first = std::min<std::size_t>(FirstJob, jobs.size());
  const std::size_t count = std::min<std::size_t>(NoJobs, jobs.size() - first);
  jobs = std::vector<JobRecord>(jobs.begin() + first, jobs.begin() + first + count);
  return PackJobs(jobs, static_cast<DWORD>(first + 1), Level, pJob, cbBuf, pcbNeeded, pcReturned);
}

WINAPI_EXPORT BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  const auto job = PrinterJob(*state, JobId);
  if (!job) return Fail(ERROR_INVALID_PARAMETER);
  // A job is its owner's, or an administrator's, to change.
  const auto facts = korla::machine::GetFacts();
  if (!EqualsNoCase(job->user, facts.userName) && !(state->access & PRINTER_ACCESS_ADMINISTER))
    return Fail(ERROR_ACCESS_DENIED);
  if (Level == 1 || Level == 2) {
    if (!pJob) return Fail(ERROR_INVALID_PARAMETER);
  } else if (Level != 0) {
    return Fail(ERROR_INVALID_LEVEL);
  }
  if (Command > JOB_CONTROL_DELETE) return Fail(ERROR_INVALID_PARAMETER);
  if (Command == JOB_CONTROL_CANCEL || Command == JOB_CONTROL_DELETE) {
    DeleteJob(JobId);
    return TRUE;
  }
  if (Command == JOB_CONTROL_RESTART && (job->status & JOB_STATUS_SPOOLING)) return Fail(ERROR_INVALID_PRINTER_STATE);
  // Only what the call names changes, on the record as it is stored now.
  const auto changed = ChangeJob(JobId, [&](JobRecord& record) {
    if (Level != 0) {
      // Both levels begin alike up to pDocument; only the name and priority change here.
      const auto* info = reinterpret_cast<const JOB_INFO_1W*>(pJob);
      if (info->pDocument) record.document = info->pDocument;
      const DWORD priority = Level == 1 ? info->Priority : reinterpret_cast<const JOB_INFO_2W*>(pJob)->Priority;
      if (priority) record.priority = priority;
    }
    if (Command == JOB_CONTROL_PAUSE) record.status |= JOB_STATUS_PAUSED;
    if (Command == JOB_CONTROL_RESUME || Command == JOB_CONTROL_RESTART) record.status &= ~JOB_STATUS_PAUSED;
  });
  if (!changed) return Fail(ERROR_INVALID_PARAMETER);
  if (Command == JOB_CONTROL_RESUME || Command == JOB_CONTROL_RESTART) DeliverJob(JobId, hPrinter);
  return TRUE;
}
