// What the device page asks about the printer, its port and the user before
// it talks to the printer: its name, whether its queue is empty, whether its
// port is a network port, whether the user administers the machine, and the
// sleep time stored in its printer data.
#pragma once

#include <optional>
#include <string>

#include "platform/win32.h"

namespace korla::ui {

// The PRINTER_INFO_1 name of an open printer; empty when it cannot be read.
std::u16string PrinterNameOf(HANDLE printer);

// False when the printer, found by name among the local printers and the
// connections, has jobs queued; true otherwise, also when it is not found.
bool IsPrinterIdle(LPCWSTR printerName);

// True when the port is listed with a monitor of network ports: "TCPMON.DLL",
// "TCP MON" or a name holding "WSD".
bool IsNetworkPortName(LPCWSTR portName);

// True when the process's token holds BUILTIN\Administrators for use; a
// group kept for denial only (an administrator not running elevated) does
// not count, nor does a token that cannot be read.
bool IsUserAdmin();

// The printer data "SleepTime" read as minutes; nothing when it is missing,
// not text or not a number.
std::optional<int> StoredSleepTime(HANDLE printer);
// Stores the minutes as decimal text, its terminating zero counted.
void StoreSleepTime(HANDLE printer, int minutes);

}  // namespace korla::ui
