// The rendering DLL as a printer's graphics driver on the platform's spooler:
// documents drawn through CreateDCW reach the printer's port as the printer
// stream, with the DEVMODE given or, without one, the printer's default.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "driver/stream_format.h"
#include "driver/testing/devmode_builder.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printer_dc.h"
#include "platform/gdi/printer/spooler_printer.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/spooler/spooler_test_support.h"
#include "tools/stream-reader/stream_reader.h"

namespace korla::render {
namespace {

constexpr char16_t kPrinter[] = u"Renderer";
constexpr char16_t kPort[] = u"C:\\Users\\Public\\renderer.prn";

// A printer whose graphics driver is the rendering DLL (its UI DLL the
// spooler tests' one, whose default DEVMODE has a private part of its own)
// and whose port is a file.
class SpoolerPrintTest : public spooler::testing::SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    const std::u16string dir(machine::kDriverDir);
    std::u16string driver = u"Renderer", environment = u"Windows x64", driverPath = dir + u"\\mq4870dr.dll",
                   uiPath = dir + u"\\TestUI.dll", datatype = u"RAW";
    ASSERT_TRUE(kernel::InstallProgram(KORLA_MQ4870DR, driverPath));
    DRIVER_INFO_3W info{3,       driver.data(), environment.data(), driverPath.data(), uiPath.data(), uiPath.data(),
                        nullptr, nullptr,       nullptr,            datatype.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    const std::vector<BYTE> port = spooler::testing::NameInput(kPort);
    ASSERT_EQ(Xcv(u",XcvMonitor Local Port", u"AddPort", port.data(), static_cast<DWORD>(port.size())), 0u);
    HANDLE added = AddPrinter(kPrinter, kPort, driver);
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
  }

  // One page with a black bar of 64 x 2 pixels at the top left; what reached the port.
  stream_reader::StreamContents PrintBar(const DEVMODEW* devmode) {
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, devmode);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return {};
    const DOCINFOW doc{sizeof(DOCINFOW), u"Bar", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 64, 2, BLACKNESS));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    std::ifstream in(machine_.Host(kPort), std::ios::binary);
    const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), {}};
    return stream_reader::ReadStream(stream);
  }
};

TEST_F(SpoolerPrintTest, DocumentReachesThePortAsThePrinterStream) {
  DriverDevmode record = testing::DefaultDevmode();
  record.Public.dmPaperSize = 70;  // A6
  const stream_reader::StreamContents contents = PrintBar(&record.Public);
  ASSERT_EQ(contents.pages.size(), 1u);
  const stream_reader::StreamPage& page = contents.pages[0];
  EXPECT_EQ(page.Item(ITEM_PAPER_CODE), 70u);
  const std::size_t rowBytes = page.dotsAcross / 8;
  EXPECT_EQ(page.bits[0], 0xFF);
  EXPECT_EQ(page.bits[rowBytes + 7], 0xFF);
  EXPECT_EQ(page.bits[8], 0);
  EXPECT_EQ(page.bits[2 * rowBytes], 0);
}

// The default's private part belongs to another driver: the page prints on this driver's defaults.
TEST_F(SpoolerPrintTest, WithoutDevmodeThePrintersDefaultIsTaken) {
  const stream_reader::StreamContents contents = PrintBar(nullptr);
  ASSERT_EQ(contents.pages.size(), 1u);
  EXPECT_EQ(contents.pages[0].dotsAcross, 4736u);
  EXPECT_EQ(contents.pages[0].Item(ITEM_PAPER_CODE), 9u);
  EXPECT_EQ(contents.pages[0].Item(ITEM_DENSITY), 2u);  // the private defaults' thickness
}

}  // namespace
}  // namespace korla::render
