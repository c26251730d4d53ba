// The ports of the two TCP/IP port monitors, kept in the registry under
// ...\Print\Monitors\<monitor>\Ports\<port>, and the checks of their records.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/port_records.h"

namespace korla::spooler {

struct TcpPort {
  PORT_DATA_1 config{};
  PORT_DATA_EXT ext{};
};

// A new port's settings: raw TCP to port 9100, SNMP on with device index 1.
TcpPort DefaultTcpPort(std::u16string_view name);
KORLA_EXPORT std::optional<TcpPort> LoadTcpPort(std::u16string_view monitor, std::u16string_view name);
// Writes the port named by config.sztPortName.
LONG SaveTcpPort(std::u16string_view monitor, const TcpPort& port);
LONG DeleteTcpPort(std::u16string_view monitor, std::u16string_view name);
std::vector<std::u16string> TcpPortNames(std::u16string_view monitor);
// The address the port sends to: its host name, else its IP address (the
// IPv6 address first on the product's monitor when the port is set so).
KORLA_EXPORT std::u16string TargetHost(const TcpPort& port, bool productMonitor);
// The monitor's raw port that sends to host:portNumber, if there is one.
KORLA_EXPORT std::optional<std::u16string> FindRawTcpPort(std::u16string_view monitor, std::u16string_view host, DWORD portNumber);

// Whether every text of a record ends inside its field and its sizes and
// protocol are the record's own.
bool IsValidRecord(const PORT_DATA_1& record);
bool IsValidRecord(const PORT_DATA_EXT& record);
bool IsValidRecord(const DELETE_PORT_DATA_1& record);

// Copies a text into a fixed field, cut to the field's width less one.
template <std::size_t N>
void CopyField(WCHAR (&field)[N], std::u16string_view text) {
  std::size_t n = 0;
  for (; n < text.size() && n + 1 < N; ++n) field[n] = text[n];
  std::fill(field + n, field + N, u'\0');
}

// The text of a fixed field (up to its NUL).
template <std::size_t N>
std::u16string FieldText(const WCHAR (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::u16string(field, n);
}

}  // namespace korla::spooler
