// For tests: a printer of the test graphics driver (TestGraphics.dll, also
// its UI DLL) whose port is a file of the machine.
#pragma once

#include <string>

namespace korla::gdi::testing {

// Installs the driver (once a machine) and adds the printer; false with a gtest failure when it cannot.
bool AddTestPrinter(const std::u16string& printer, const std::u16string& portFile);

}  // namespace korla::gdi::testing
