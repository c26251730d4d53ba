// Printer connections: the user's links to queues of print servers,
// "\\server\name", kept in HKCU\Printers\Connections as ",,server,name". A
// machine has no other computers: every server is served by the machine's own
// spooler, which shares its printers (PRINTER_ATTRIBUTE_SHARED) under their
// share or printer names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/printer_store.h"

namespace korla::spooler {

struct Connection {
  std::u16string path;    // "\\server\name" as the connection was made
  std::u16string server;  // "\\server"
  std::u16string queue;   // the shared printer that serves it
};

// The user's connection of this path, found without regard to case.
std::optional<Connection> FindConnection(std::u16string_view path);
std::vector<Connection> Connections();
// A connection's printer as the client sees it: the queue's record under the
// connection's name, with its server and PRINTER_ATTRIBUTE_NETWORK.
std::optional<PrinterRecord> ConnectionPrinter(const Connection& connection);

}  // namespace korla::spooler
