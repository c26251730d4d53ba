#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gdi/engine/winddi.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/spooler_printer.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/spooler/winspool.h"
#include "platform/testing/temp_machine.h"

namespace korla::gdi::printer {
namespace {

constexpr char16_t kOutput[] = u"C:\\Users\\Public\\printed.prn";

// A machine with the test graphics driver installed and a printer "Test" whose port is a file.
class SpoolerPrinterTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    std::u16string dll = std::u16string(machine::kDriverDir) + u"\\TestGraphics.dll";
    ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_GRAPHICS_DRIVER, dll));
    std::u16string name = u"Test Graphics", environment = u"Windows x64", datatype = u"RAW";
    DRIVER_INFO_3W driver{3, name.data(), environment.data(), dll.data(), dll.data(), dll.data(), nullptr, nullptr, nullptr, datatype.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();

    std::u16string port = kOutput;
    std::vector<BYTE> input(reinterpret_cast<const BYTE*>(port.c_str()), reinterpret_cast<const BYTE*>(port.c_str() + port.size() + 1));
    HANDLE xcv = nullptr;
    std::u16string monitor = u",XcvMonitor Local Port";
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(monitor.data(), &xcv, &admin));
    DWORD needed = 0, status = 0;
    ASSERT_TRUE(XcvDataW(xcv, u"AddPort", input.data(), static_cast<DWORD>(input.size()), nullptr, 0, &needed, &status));
    ClosePrinter(xcv);

    std::u16string printerName = u"Test";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printerName.data();
    info.pPortName = port.data();
    info.pDriverName = name.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
  }
  std::string Printed() {
    std::ifstream in(machine_.Host(kOutput), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SpoolerPrinterTest, ADocumentOnAPrinterReachesItsPort) {
  HDC dc = CreateDCW(u"WINSPOOL", u"Test", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW doc{sizeof(DOCINFOW), u"Spooled", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  const char passthrough[] = {6, 0, 'h', 'e', 'l', 'l', 'o', '\n'};
  EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, sizeof(passthrough), passthrough, 0, nullptr), 6);
  for (int page = 1; page <= 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    PatBlt(dc, 0, 0, page, 1, BLACKNESS);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(Printed(), "hello\npage#\npage##\n");
}

TEST_F(SpoolerPrinterTest, UnknownPrintersAndOtherDriversAreRefused) {
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"Nobody", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(CreateDCW(u"PLOTTER", u"Test", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace korla::gdi::printer
