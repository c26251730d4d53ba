// A device context made without a DEVMODE: the renderer asks the spooler for
// the printer's default one, whose private part here belongs to another
// driver, and still prints the page on the defaults.
#include <gtest/gtest.h>

#include <vector>

#include "driver/stream_format.h"
#include "platform/gdi/engine/winddi.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printer_dc.h"
#include "platform/kernel/process.h"
#include "platform/spooler/spooler_test_support.h"
#include "tools/stream-reader/stream_reader.h"

namespace {
std::vector<std::uint8_t> printed;
}  // namespace

// The spooler end of the engine's printer output, kept by the test.
BOOL APIENTRY EngWritePrinter(HANDLE, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const auto* bytes = static_cast<const std::uint8_t*>(pBuf);
  printed.insert(printed.end(), bytes, bytes + cbBuf);
  *pcWritten = cbBuf;
  return TRUE;
}

namespace korla::render {
namespace {

constexpr char16_t kDriverPath[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\mq4870dr.dll";

class SpoolerPrinter : public gdi::printer::PrinterConnection {
 public:
  explicit SpoolerPrinter(HANDLE printer) : printer_(printer) {}
  HANDLE Handle() const override { return printer_; }
  DWORD StartJob(const DOCINFOW&, const DEVMODEW*) override { return 3; }
  void StartJobPage() override {}
  void EndJobPage() override {}
  bool EndJob() override { return true; }
  void AbortJob() override {}

 private:
  HANDLE printer_;
};

using SpoolerDefaultTest = spooler::testing::SpoolerTest;

TEST_F(SpoolerDefaultTest, PrinterDefaultWithAForeignPrivatePartPrintsOnTheDefaults) {
  ASSERT_TRUE(kernel::InstallProgram(KORLA_MQ4870DR, kDriverPath));
  ClosePrinter(AddPrinter(u"Renderer", u"LPT1:"));
  std::u16string name = u"Renderer";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));

  gdi::printer::PrinterSetup setup;
  setup.graphicsDll = kDriverPath;
  setup.deviceName = name;
  setup.connection = std::make_unique<SpoolerPrinter>(printer);
  HDC dc = gdi::printer::CreatePrinterDC(std::move(setup));
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4736);
  const DOCINFOW doc{sizeof(DOCINFOW), u"Default", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &doc), 3);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ClosePrinter(printer);

  const stream_reader::StreamContents contents = stream_reader::ReadStream(printed);
  ASSERT_EQ(contents.pages.size(), 1u);
  EXPECT_EQ(contents.pages[0].dotsAcross, 4736u);
  EXPECT_EQ(contents.pages[0].Item(ITEM_PAPER_CODE), 9u);
  EXPECT_EQ(contents.pages[0].Item(ITEM_DENSITY), 2u);  // the private defaults' thickness
}

}  // namespace
}  // namespace korla::render
