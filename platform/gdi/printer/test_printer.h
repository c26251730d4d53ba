// For tests: a printer of the test graphics driver (TestGraphics.dll, also
// its UI DLL) whose port is a file of the machine.
#pragma once

#include <string>

#include "platform/testing/temp_machine.h"

namespace korla::gdi::testing {

// Installs the driver (once a machine) and adds the printer; false with a gtest failure when it cannot.
bool AddTestPrinter(const std::u16string& printer, const std::u16string& portFile);

// Tests on a machine with the printer "Test", whose port is the file kPortFile.
class TestPrinterTest : public korla::testing::MachineTest {
 protected:
  static constexpr char16_t kPortFile[] = u"C:\\Users\\Public\\printed.prn";
  void SetUp() override;
  // What reached the printer's port so far.
  std::string Printed() const;
  // The calls the printer's driver (as the spooler installed it) has recorded.
  std::string DriverCalls() const;
};

}  // namespace korla::gdi::testing
