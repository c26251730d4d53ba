// A printer whose graphics driver is the rendering DLL (its UI DLL the
// spooler tests' one) and whose port is a file, for tests that print through
// CreateDCW and read what reached the port. The machine's clock runs fast, as
// the driver's retries wait on it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printer_dc.h"
#include "platform/gdi/printer/spooler_printer.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/spooler/spooler_test_support.h"
#include "tools/stream-reader/stream_reader.h"

namespace korla::render::testing {

inline constexpr char16_t kSpooledPrinter[] = u"Renderer";
inline constexpr char16_t kSpooledPort[] = u"C:\\Users\\Public\\renderer.prn";

class SpooledPrinterTest : public spooler::testing::SpoolerTest {
 protected:
  void SetUp() override {
    machine::Facts facts;
    facts.timeScale = 0.001;
    machine_.SetFacts(facts);
    SpoolerTest::SetUp();
    const std::u16string dir(machine::kDriverDir);
    std::u16string driver = u"Renderer", environment = u"Windows x64", driverPath = dir + u"\\mq4870dr.dll",
                   uiPath = dir + u"\\TestUI.dll", datatype = u"RAW";
    ASSERT_TRUE(kernel::InstallProgram(KORLA_MQ4870DR, driverPath));
    DRIVER_INFO_3W info{3,       driver.data(), environment.data(), driverPath.data(), uiPath.data(), uiPath.data(),
                        nullptr, nullptr,       nullptr,            datatype.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    const std::vector<BYTE> port = spooler::testing::NameInput(kSpooledPort);
    ASSERT_EQ(Xcv(u",XcvMonitor Local Port", u"AddPort", port.data(), static_cast<DWORD>(port.size())), 0u);
    HANDLE added = AddPrinter(kSpooledPrinter, kSpooledPort, driver);
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
  }

  // What reached the port.
  std::vector<std::uint8_t> PortBytes() const {
    std::ifstream in(machine_.Host(kSpooledPort), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A document of `pages` pages, each drawn by `draw` (given the page's
  // number from 1); the stream that reached the port.
  stream_reader::StreamContents Print(const DEVMODEW* devmode, int pages, const std::function<void(HDC, int)>& draw) {
    HDC dc = CreateDCW(u"WINSPOOL", kSpooledPrinter, nullptr, devmode);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return {};
    const DOCINFOW doc{sizeof(DOCINFOW), u"Document", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    for (int page = 1; page <= pages; ++page) {
      EXPECT_GT(StartPage(dc), 0);
      draw(dc, page);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    return stream_reader::ReadStream(PortBytes());
  }
};

}  // namespace korla::render::testing
