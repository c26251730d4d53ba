/*
 * Prints a Document through the Windows spooler as an application would, using the printer named
 * in the options or else the default printer. It opens the printer, lets ChooseSettings build a
 * DEVMODE and notes from the options, creates a printer DC from that DEVMODE, then runs StartDoc,
 * a StartPage/DrawPage/EndPage round for each page, and EndDoc. Once the job has ended, the open
 * printer handle is used to ask the spooler whether the job is still queued. Every failure writes
 * one line to `errors` and yields 1, and each printed page writes a progress line.
 */
#include "tools/print-client/print_job.h"

#include <vector>

#include "platform/gdi/printer/spooler_printer.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"
#include "tools/common/windows_error.h"
#include "tools/print-client/printer_settings.h"

namespace korla::print {
namespace {

// The first call only asks for the size in characters, terminator included. The buffer is then cut
// at the first null, so "Office" (size 7) becomes a 6-character name. An empty result means there
// is no default printer.
std::u16string DefaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::u16string name(size, u'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(name.find(u'\0') == std::u16string::npos ? name.size() : name.find(u'\0'));
  return name;
}

// An open printer handle for a scope.
class OpenPrinter {
 public:
  // The destructor closes only a non-null handle, so a failed open leaves nothing to close;
  // callers test get() before use.
  explicit OpenPrinter(std::u16string name) { OpenPrinterW(name.data(), &handle_, nullptr); }
  ~OpenPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  OpenPrinter(const OpenPrinter&) = delete;
  OpenPrinter& operator=(const OpenPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Why a finished job is still in the queue, or empty when it has left it (it reached the printer).
std::string WhyJobWaits(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  // This first call, with no buffer, only reports the bytes needed. A job the spooler no longer
  // knows yields 0 and is taken as having left the queue.
  GetJobW(printer, job, 1, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  // If this call fails, the job is also reported as having left the queue.
  if (!GetJobW(printer, job, 1, buffer.data(), needed, &needed)) return {};
  // JOB_INFO_1W sits at the start of the buffer and its strings point into the same buffer, so
  // `buffer` must outlive `info`.
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  // The spooler's status text, when it has some, takes precedence over the status bits.
  if (info->pStatus && *info->pStatus) return text::Utf16ToUtf8(info->pStatus);
  if (info->Status & JOB_STATUS_PAUSED) return "the job is paused";
  return "the printer is paused or busy";
}

}  // namespace

int PrintDocument(Document& document, const PrintOptions& options, std::ostream& progress, std::ostream& errors) {
  std::u16string printer = options.printer.empty() ? DefaultPrinter() : options.printer;
  if (printer.empty()) {
    errors << "korla-print: no printer given and no default printer: name one with --printer NAME "
              "(korla-machine printers lists them) or make one the default with korla-machine default-printer NAME\n";
    return 1;
  }
  const std::string printerName = text::Utf16ToUtf8(printer);
  OpenPrinter handle(printer);
  if (!handle.get()) {
    errors << "korla-print: cannot open printer \"" << printerName << "\": " << tools::WindowsErrorText(GetLastError())
           << "; korla-machine printers lists the printers\n";
    return 1;
  }
  // Choices the printer refused or changed only produce notes here; the job goes on with the
  // settings that were chosen.
  const PrinterSettings settings = ChooseSettings(handle.get(), printer, options);
  for (const std::string& note : settings.notes) errors << "korla-print: " << note << "\n";
  // With an empty DEVMODE the DC is created with the driver's own defaults.
  HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr,
                     settings.devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(settings.devmode.data()));
  if (!dc) {
    errors << "korla-print: cannot open printer \"" << printerName << "\": " << tools::WindowsErrorText(GetLastError())
           << "; korla-machine printers lists the printers\n";
    return 1;
  }
  // The printable area is in device pixels, and the vertical resolution is passed to DrawPage as
  // the page's dpi.
  SIZE area{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  // A null output name sends the job to the printer's port; otherwise the spooler writes the
  // stream to outputFile.
  DOCINFOW info{sizeof(DOCINFOW), options.documentName.c_str(), options.outputFile.empty() ? nullptr : options.outputFile.c_str(), nullptr, 0};
  int result = 0;
  // A positive return value is the spooler job id, which is used after EndDoc to look the job up.
  const int job = StartDocW(dc, &info);
  if (job <= 0) {
    errors << "korla-print: the printer refused the document: " << tools::WindowsErrorText(GetLastError()) << "\n";
    result = 1;
  }
  // The `result == 0` test also skips every page when StartDoc failed.
  for (int page = 0; result == 0 && page < document.pages(); ++page) {
    std::string error;
    if (StartPage(dc) <= 0) {
      error = "the printer refused page " + std::to_string(page + 1);
    } else if (document.DrawPage(dc, page, area, dpi, &error) && EndPage(dc) <= 0) {
      error = "the printer failed on page " + std::to_string(page + 1);
    }
    if (!error.empty()) {
      errors << "korla-print: " << error << "\n";
      // AbortDoc drops the partial job, and the break together with result 1 keeps EndDoc from
      // running.
      AbortDoc(dc);
      result = 1;
      break;
    }
    progress << "korla-print: page " << page + 1 << " of " << document.pages() << " printed\n" << std::flush;
  }
  if (result == 0 && EndDoc(dc) <= 0) {
    errors << "korla-print: the document could not be finished\n";
    result = 1;
  }
  // The DC is deleted on every path after it was created, including failures.
  DeleteDC(dc);
  if (result != 0) return result;
  // The job is looked up only after EndDoc succeeded, and `job` is positive there, so the cast to
  // DWORD keeps its value.
  if (const std::string why = WhyJobWaits(handle.get(), static_cast<DWORD>(job)); !why.empty()) {
    errors << "korla-print: the job did not reach " << printerName << ": " << why << " (it stays in the queue as job " << job << ")\n";
    return 1;
  }
  progress << "korla-print: \"" << text::Utf16ToUtf8(options.documentName) << "\" sent to "
           << (options.outputFile.empty() ? printerName : text::Utf16ToUtf8(options.outputFile)) << "\n";
  return 0;
}

}  // namespace korla::print
