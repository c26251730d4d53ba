#include "platform/gdi/printer/test_printer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/spooler/winspool.h"

namespace korla::gdi::testing {

bool AddTestPrinter(const std::u16string& printer, const std::u16string& portFile) {
  std::u16string dll = std::u16string(machine::kDriverDir) + u"\\TestGraphics.dll";
  std::u16string driverName = u"Test Graphics", environment = u"Windows x64", datatype = u"RAW";
  EXPECT_TRUE(kernel::InstallProgram(KORLA_TEST_GRAPHICS_DRIVER, dll));
  DRIVER_INFO_3W driver{3, driverName.data(), environment.data(), dll.data(), dll.data(), dll.data(), nullptr, nullptr, nullptr, datatype.data()};
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) {
    ADD_FAILURE() << "AddPrinterDriverW: " << GetLastError();
    return false;
  }

  std::vector<BYTE> port(reinterpret_cast<const BYTE*>(portFile.c_str()), reinterpret_cast<const BYTE*>(portFile.c_str() + portFile.size() + 1));
  std::u16string monitor = u",XcvMonitor Local Port";
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  DWORD needed = 0, status = 0;
  if (!OpenPrinterW(monitor.data(), &xcv, &admin) || !XcvDataW(xcv, u"AddPort", port.data(), static_cast<DWORD>(port.size()), nullptr, 0, &needed, &status)) {
    ADD_FAILURE() << "AddPort: " << GetLastError();
    return false;
  }
  ClosePrinter(xcv);

  std::u16string name = printer, portName = portFile;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = portName.data();
  info.pDriverName = driverName.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!added) {
    ADD_FAILURE() << "AddPrinterW: " << GetLastError();
    return false;
  }
  ClosePrinter(added);
  return true;
}

void TestPrinterTest::SetUp() { ASSERT_TRUE(AddTestPrinter(u"Test", kPortFile)); }

std::string TestPrinterTest::DriverCalls() const {
  std::u16string name = u"Test";
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<std::max_align_t> buffer(needed / sizeof(std::max_align_t) + 1);
  std::string calls;
  if (GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
    HMODULE driver = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data())->pDriverPath);
    auto recorded = driver ? reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(driver, "TestDriverCalls"))) : nullptr;
    if (recorded) calls = recorded();
    if (driver) FreeLibrary(driver);
  }
  ClosePrinter(printer);
  return calls;
}

std::string TestPrinterTest::Printed() const {
  std::ifstream in(machine_.Host(kPortFile), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace korla::gdi::testing
