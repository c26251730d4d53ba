// The spooler tests' machine: a driver whose UI DLL is the test UI DLL, and
// helpers for printers, ports and a printer listening on loopback.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/spooler/port_records.h"
#include "platform/spooler/winspool.h"
#include "platform/testing/temp_machine.h"

namespace korla::spooler::testing {

inline constexpr char16_t kDriver[] = u"Test Driver";
inline constexpr char16_t kProductMonitor[] = u"TCP MON";

class SpoolerTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override;
  // Adds a printer of the test driver (or of `driver`) and returns its administering handle.
  HANDLE AddPrinter(std::u16string name, std::u16string port, std::u16string driver = kDriver, DWORD attributes = 0,
                    std::u16string share = {});
  // Adds the test driver from the files in the driver directory (again).
  BOOL AddTestDriver();
  // Adds a driver at a level from DRIVER_INFO_6W members (those below the level are read).
  static BOOL AddDriver(DWORD level, std::u16string name, std::u16string driverPath, std::u16string uiPath,
                        ULONGLONG version = 0, std::u16string maker = {});
  // Sends a transceive command; the monitor's status, or the last error when the call fails.
  DWORD Xcv(std::u16string xcvName, std::u16string command, const void* in, DWORD inSize, void* out = nullptr,
            DWORD outSize = 0, DWORD* needed = nullptr);
  // Installs the product's port monitor and makes a raw port to host:port on it.
  void AddProductPort(const std::u16string& name, const std::u16string& host, DWORD portNumber);
  // Prints one RAW job holding `bytes`; returns its id.
  DWORD PrintJob(std::u16string printer, const std::string& bytes, std::u16string outputFile = {});
};

// The port record of a raw TCP/IP port to host:portNumber.
PORT_DATA_1 RawPortRecord(std::u16string_view name, std::u16string_view host, DWORD portNumber);

// A port name as the port commands take it: UTF-16 with its NUL.
std::vector<BYTE> NameInput(std::u16string_view name);

// A printer on 127.0.0.1 that takes one connection and keeps what it sent.
class LoopbackPrinter {
 public:
  LoopbackPrinter();
  ~LoopbackPrinter();
  DWORD port() const { return port_; }
  // Waits for the connection to end; what arrived.
  std::string Received();

 private:
  int listener_ = -1;
  DWORD port_ = 0;
  std::string received_;
  std::thread thread_;
};

// A loopback port number that nothing listens on.
DWORD ClosedPort();

}  // namespace korla::spooler::testing
