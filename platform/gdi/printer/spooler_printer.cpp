#include "platform/gdi/printer/spooler_printer.h"

#include <cstddef>
#include <vector>

#include "platform/gdi/engine/winddi.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace korla::gdi::printer {
namespace {

// A DC's connection: a printer handle opened with the DC's DEVMODE, and its job.
class SpoolerConnection : public PrinterConnection {
 public:
  explicit SpoolerConnection(HANDLE printer) : printer_(printer) {}
  ~SpoolerConnection() override {
    if (inJob_) AbortPrinter(printer_);
    ClosePrinter(printer_);
  }
  HANDLE Handle() const override { return printer_; }
  DWORD StartJob(const DOCINFOW& document, const DEVMODEW*) override {
    std::u16string name = document.lpszDocName ? document.lpszDocName : u"", datatype = u"RAW";
    std::u16string output = document.lpszOutput ? document.lpszOutput : u"";
    DOC_INFO_1W info{name.data(), output.empty() ? nullptr : output.data(), datatype.data()};
    job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    inJob_ = job_ != 0;
    return job_;
  }
  void StartJobPage() override { StartPagePrinter(printer_); }
  void EndJobPage() override { EndPagePrinter(printer_); }
  bool EndJob() override {
    inJob_ = false;
    return EndDocPrinter(printer_) != FALSE;
  }
  void AbortJob() override {
    inJob_ = false;
    AbortPrinter(printer_);
  }
  void ResetDevmode(const DEVMODEW* devmode) override {
    PRINTER_DEFAULTSW defaults{nullptr, const_cast<DEVMODEW*>(devmode), 0};
    ResetPrinterW(printer_, &defaults);
  }

  // Asked at every step of the job: the job's record is read once a
  // question, into a buffer kept for the job that grows as the record needs.
  bool JobCancelled() const override {
    if (!inJob_) return false;
    DWORD needed = 0;
    const auto bytes = [this] { return static_cast<DWORD>(jobInfo_.size() * sizeof(std::max_align_t)); };
    if (!GetJobW(printer_, job_, 1, reinterpret_cast<LPBYTE>(jobInfo_.data()), bytes(), &needed)) {
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return true;  // the job is gone
      jobInfo_.resize((needed + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
      if (!GetJobW(printer_, job_, 1, reinterpret_cast<LPBYTE>(jobInfo_.data()), bytes(), &needed)) return true;
    }
    return (reinterpret_cast<const JOB_INFO_1W*>(jobInfo_.data())->Status & JOB_STATUS_DELETING) != 0;
  }

 private:
  HANDLE printer_;
  DWORD job_ = 0;
  bool inJob_ = false;
  mutable std::vector<std::max_align_t> jobInfo_ = std::vector<std::max_align_t>(1024 / sizeof(std::max_align_t));
};

// The printer's driver files: the graphics DLL and the UI DLL.
bool DriverFiles(HANDLE printer, std::u16string* graphics, std::u16string* ui) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return false;
  std::vector<std::max_align_t> buffer((needed + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  if (!GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!info->pDriverPath) return false;
  *graphics = info->pDriverPath;
  *ui = info->pConfigFile ? info->pConfigFile : u"";
  return true;
}

}  // namespace
}  // namespace korla::gdi::printer

using namespace korla::gdi::printer;

HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode) {
  if (!device || (driver && !korla::text::EqualsNoCase(driver, u"WINSPOOL"))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string name = device, datatype = u"RAW";
  std::vector<BYTE> devmodeBytes;
  if (devmode) devmodeBytes.assign(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + devmode->dmDriverExtra);
  PRINTER_DEFAULTSW defaults{datatype.data(), devmodeBytes.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmodeBytes.data()), PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return nullptr;
  PrinterSetup setup;
  setup.connection = std::make_unique<SpoolerConnection>(printer);
  if (!DriverFiles(printer, &setup.graphicsDll, &setup.uiDll)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  setup.deviceName = name;
  setup.devmode = std::move(devmodeBytes);
  return CreatePrinterDC(std::move(setup));
}

BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) { return WritePrinter(hPrinter, pBuf, cbBuf, pcWritten); }

DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  return GetPrinterDataW(hPrinter, pValueName, pType, pData, nSize, pcbNeeded);
}
