// Handles of OpenPrinterW: the print server, a printer, or the transceive
// interface of a port monitor or of a port.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/job_store.h"
#include "platform/spooler/spool_file.h"
#include "platform/spooler/winspool.h"

namespace korla::spooler {

struct PrinterHandle {
  enum class Kind { Server, Printer, XcvMonitor, XcvPort };
  Kind kind = Kind::Server;
  std::u16string name;  // printer, monitor or port
  std::u16string connection;  // "\\server\name" for a printer opened as the user's connection
  ACCESS_MASK access = 0;
  std::vector<BYTE> devmode;  // from the defaults given to OpenPrinterW
  std::u16string datatype;

  std::mutex mutex;  // guards the document below
  std::optional<JobRecord> job;  // the document being spooled
  SpoolFile spool;
};

// The handle's state; nullptr with ERROR_INVALID_HANDLE, or with
// RPC_S_SERVER_UNAVAILABLE while the spooler does not answer.
std::shared_ptr<PrinterHandle> LookupHandle(HANDLE handle);
// A printer handle's state; nullptr with ERROR_INVALID_HANDLE for any other handle.
std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE handle);

// Ends the document being spooled on the handle (EndDocPrinter's work).
BOOL EndDocument(PrinterHandle& state);

// The bytes of a DEVMODE (public part and driver part); empty for NULL.
std::vector<BYTE> DevmodeBytes(const DEVMODEW* devmode);

}  // namespace korla::spooler
