// A machine with the product's TCP/IP port monitor installed, for the tests
// that add, read and delete its ports.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Nimbrel/port_commands.h"
#include "platform/testing/temp_machine.h"

namespace nimbrel::testing {

inline constexpr char16_t kMonitor[] = u"KORLA TCP/IP Port";
inline constexpr char16_t kMonitorXcv[] = u",XcvMonitor KORLA TCP/IP Port";

// Installs the monitor; FALSE with the last error when the spooler refuses.
BOOL InstallProductMonitor();
// The records the monitor holds for a port, read with its own commands.
bool ReadPort(std::u16string_view port, PORT_DATA_1* config, PORT_DATA_EXT* ext);
// A RAW port record on 9100 with the default community, SNMP on, device
// index 1, and the host and IPv4 address given.
PORT_DATA_1 PortRecord(std::u16string_view name, std::u16string_view host, std::u16string_view ipv4);
// An extension record with the hardware address given.
PORT_DATA_EXT PortExtension(std::u16string_view name, std::u16string_view mac);
// Adds a printer on the port, so that the port is in use.
BOOL AddPrinterOnPort(std::u16string_view printer, std::u16string_view port);
// Adds a raw port of this name on the Standard TCP/IP Port monitor.
bool AddStandardTcpPort(std::u16string_view name);

class ProductMonitorTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override { ASSERT_TRUE(InstallProductMonitor()) << GetLastError(); }
};

}  // namespace nimbrel::testing
