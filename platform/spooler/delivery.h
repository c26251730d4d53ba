// Delivery of a finished job's bytes to its port: a TCP/IP port sends them
// raw to the printer's address, a file port writes its file, a USB port hands
// them to the port's USB printer.
#pragma once

#include <filesystem>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/spooler/port_monitors.h"

namespace korla::spooler {

// Machine time a TCP/IP printer has to accept the connection.
inline constexpr DWORD kConnectTimeoutMs = 10000;

// Whether a delivery that failed with the error may succeed later: the printer
// did not answer, refused or broke the connection, or is not attached.
bool MayWorkLater(DWORD error);

// Sends the spool file to the port, or to outputFile when one is given.
// ERROR_SUCCESS, or the Windows error with a line saying what went wrong.
DWORD Deliver(const PortInfo& port, const std::filesystem::path& spool, std::u16string_view outputFile,
              std::u16string* message);

// Hands a job to the USB printer attached to a USB port; with none attached
// the job stays spooled with ERROR_DEVICE_NOT_CONNECTED.
DWORD DeliverToUsbPort(std::u16string_view port, const std::filesystem::path& spool, std::u16string* message);

}  // namespace korla::spooler
