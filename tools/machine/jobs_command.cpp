/*
 * Lists, restarts and cancels spooler jobs for korla-machine's jobs command. JobsCommand chooses
 * between listing and control by the number of words. Both paths walk the local printers, which
 * Enumerated gets from EnumPrintersW at level 4, and open each one through OpenedPrinter. Listing
 * writes one WriteJob line per job, after the printer's name. Control acts through SetJobW on the
 * first printer whose GetJobW knows the id.
 */
#include "tools/machine/jobs_command.h"

#include <charconv>
#include <stdexcept>

#include "platform/kernel/text.h"
#include "tools/machine/enumerated.h"
#include "tools/common/windows_error.h"

namespace korla::tools {
namespace {

std::string Text(const char16_t* s) { return text::Utf16ToUtf8(text::View(s)); }

// The bits are tested in this order, so a job with several of them set gets the first one.
// Example: a job that is both printing and in error reads "printing".
std::string StateOf(DWORD status) {
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  if (status & JOB_STATUS_PRINTING) return "printing";
  if (status & JOB_STATUS_PAUSED) return "paused";
  if (status & JOB_STATUS_BLOCKED_DEVQ) return "blocked";
  if (status & JOB_STATUS_ERROR) return "error";
  return "waiting";
}

std::vector<std::u16string> PrinterNames() {
  DWORD count = 0;
  const auto list = Enumerated(
      [](LPBYTE buffer, DWORD size, DWORD* needed, DWORD* returned) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer, size, needed, returned);
      },
      &count);
  std::vector<std::u16string> names;
  // The buffer begins with count PRINTER_INFO_4W records. Their names are copied into owned
  // strings before the buffer is freed.
  for (DWORD i = 0; i < count; ++i) names.emplace_back(reinterpret_cast<const PRINTER_INFO_4W*>(list.data())[i].pPrinterName);
  return names;
}

// A printer's handle for the life of the object; an administrator's, so any job may be changed.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(std::u16string name) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // A failed open leaves the handle null; both callers skip such printers.
    if (!OpenPrinterW(name.data(), &handle_, &defaults)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

std::vector<BYTE> JobsOf(HANDLE printer, DWORD* count) {
  return Enumerated(
      [printer](LPBYTE buffer, DWORD size, DWORD* needed, DWORD* returned) {
        // Level 1 records for jobs from position 0, up to 100000 of them.
        return EnumJobsW(printer, 0, 100000, 1, buffer, size, needed, returned);
      },
      count);
}

void ListJobs(const std::u16string& only, std::ostream& out) {
  bool any = false;
  for (const auto& name : PrinterNames()) {
    // An empty filter means every printer; otherwise the name is compared without regard to case.
    if (!only.empty() && !text::EqualsNoCase(name, only)) continue;
    const OpenedPrinter printer(name);
    DWORD count = 0;
    // A printer that cannot be opened adds no jobs instead of raising an error.
    const auto jobs = printer.get() ? JobsOf(printer.get(), &count) : std::vector<BYTE>();
    for (DWORD j = 0; j < count; ++j) {
      out << text::Utf16ToUtf8(name) << ": ";
      WriteJob(out, reinterpret_cast<const JOB_INFO_1W*>(jobs.data())[j]);
      any = true;
    }
  }
  // "no jobs" is also written when the filter matched no printer.
  if (!any) out << "no jobs\n";
}

DWORD JobId(const std::string& word) {
  DWORD id = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), id);
  // "12x" stops at x, so end does not reach the word's end; "x" sets the error; "0" is refused.
  // Each case throws.
  if (error != std::errc() || end != word.data() + word.size() || id == 0)
    throw std::invalid_argument("\"" + word + "\" is not a job id: the ids are the numbers korla-machine jobs lists");
  return id;
}

void ControlJob(DWORD id, DWORD command, std::ostream& out) {
  for (const auto& name : PrinterNames()) {
    const OpenedPrinter printer(name);
    DWORD needed = 0;
    // With no buffer, GetJobW fails with ERROR_INSUFFICIENT_BUFFER when this printer has the job.
    // Any other failure means the job is elsewhere, so the next printer is tried.
    if (!printer.get() || (!GetJobW(printer.get(), id, 1, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER))
      continue;
    if (!SetJobW(printer.get(), id, 0, nullptr, command))
      throw std::runtime_error("job " + std::to_string(id) + " cannot be changed: " + WindowsErrorText(GetLastError()));
    // Only restart and cancel reach this point, so the other command reads as cancelled.
    out << "job " << id << (command == JOB_CONTROL_RESTART ? " restarted" : " cancelled") << "\n";
    return;
  }
  // Reached only when no printer has a job with this id.
  throw std::runtime_error("no job " + std::to_string(id) + ": korla-machine jobs lists the jobs there are");
}

}  // namespace

void WriteJob(std::ostream& out, const JOB_INFO_1W& job) {
  out << "job " << job.JobId << " \"" << Text(job.pDocument) << "\" " << job.TotalPages
      << (job.TotalPages == 1 ? " page, " : " pages, ") << StateOf(job.Status);
  if (job.pStatus && *job.pStatus) out << ": " << Text(job.pStatus);
  out << "\n";
}

void JobsCommand(const std::vector<std::string>& args, std::ostream& out) {
  // The id is parsed before any printer is opened, so a bad id throws std::invalid_argument.
  if (args.size() == 3 && (args[1] == "restart" || args[1] == "cancel"))
    return ControlJob(JobId(args[2]), args[1] == "restart" ? JOB_CONTROL_RESTART : JOB_CONTROL_CANCEL, out);
  // One word lists every printer's jobs, two words list one printer's jobs.
  if (args.size() > 2) throw std::invalid_argument("jobs takes a printer's name, or restart ID, or cancel ID");
  ListJobs(args.size() == 2 ? text::Utf8ToUtf16(args[1]) : std::u16string(), out);
}

}  // namespace korla::tools
