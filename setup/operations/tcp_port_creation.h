// The TCP/IP ports setup creates for its network printers, on the product's
// own port monitor or on the Standard TCP/IP Port monitor. Port names are
// "IPP_", the printer's address, "_" and the first free number from 1 to 99.
#pragma once

#include <optional>

#include "platform/spooler/port_records.h"
#include "platform/win32.h"

namespace setup {

inline constexpr int kPortNameChars = 256;

// Installs the monitor (already installed is fine) and adds a port for the
// address on it. TRUE with the accepted name in portName; FALSE with an
// empty portName when the monitor or the port was refused.
BOOL AddMonitorPort(PCWSTR address, PCWSTR monitorName, PCWSTR monitorDll, WCHAR portName[kPortNameChars]);
// Adds the port config->sztPortName + "_" + n with the first n of 1-99 that
// is free, then writes both records; config->sztPortName (and ext's) take
// the accepted name. 0 on success; 1 when the transceive name does not
// open, "AddPort" fails or is refused, or every number is taken.
int AddXcvPort(PCWSTR xcvName, PORT_DATA_1* config, PORT_DATA_EXT* ext);
// Adds "IPP_" + address + "_" + n on the Standard TCP/IP Port monitor, an
// unused port of that name being deleted first; portName is the accepted
// name, or empty when no port was added.
void AddStandardTcpPort(PCWSTR address, WCHAR portName[kPortNameChars]);
// The record's port on the Standard TCP/IP Port monitor made afresh:
// "DeletePort" of its name, a pause, then "AddPort" of the record. The
// monitor's answer to "AddPort", or nullopt when the monitor did not open or
// the command was not sent.
std::optional<DWORD> ReplaceStandardTcpPort(const PORT_DATA_1& config);

}  // namespace setup
