// Manual two-sided printing as the main page leaves it, printed end to end:
// the sheet's settings, the rendering DLL and the spooler, to a file port.
// The pages come out one-sided in one pass and no guide starts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/process.h"
#include "platform/user/automation.h"
#include "tools/stream-reader/stream_reader.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;

class ManualDuplexJobTest : public UiDllTest {
 protected:
  ManualDuplexJobTest() {
    EXPECT_TRUE(kernel::InstallProgram(FLIPWISE_STAND_IN, std::u16string(kDriverFilesDir) + u"\\Flipwise.exe"));
  }

  // The printer "Desk" of the driver, printing to a file of the machine.
  void AddDeskOnAFile() {
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor Local Port"), &xcv, &admin));
    std::u16string port(kPort);
    DWORD size = 0, status = 0;
    EXPECT_TRUE(XcvDataW(xcv, u"AddPort", reinterpret_cast<PBYTE>(port.data()),
                         static_cast<DWORD>((port.size() + 1) * sizeof(WCHAR)), nullptr, 0, &size, &status));
    EXPECT_EQ(status, 0u);
    ClosePrinter(xcv);
    std::u16string name = u"Desk", driver(kDriverName);
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
  }

  static constexpr char16_t kPort[] = u"C:\\Users\\Public\\desk.prn";

  // A document of three pages, page k marked by a black block at x = 64 k;
  // what reached the printer, read back.
  stream_reader::StreamContents PrintThreePages(const DriverDevmode& settings) {
    HDC dc = CreateDCW(u"WINSPOOL", u"Desk", nullptr, &settings.Public);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    const DOCINFOW doc{sizeof(DOCINFOW), u"Three pages", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    for (int page = 1; page <= 3; ++page) {
      EXPECT_GT(StartPage(dc), 0);
      EXPECT_TRUE(PatBlt(dc, 64 * page, 0, 64, 8, BLACKNESS));
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::ifstream in(machine_.Host(kPort), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return stream_reader::ReadStream(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }

  // The command lines of the guides started, once every process this test
  // started has ended.
  std::vector<std::string> GuideStarts() {
    while (::wait(nullptr) > 0 || errno == EINTR) {
    }
    std::vector<std::string> lines;
    std::ifstream in(machine_.Host(u"C:\\flipwise-starts.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// The page whose mark each sheet carries; 0 for a sheet without any.
std::vector<int> PageMarks(const stream_reader::StreamContents& contents) {
  std::vector<int> marks;
  for (const stream_reader::StreamPage& page : contents.pages) {
    int mark = 0;
    for (int k = 1; k < 8 && mark == 0; ++k)
      if (page.bits.at(8 * static_cast<std::size_t>(k)) == 0xFF) mark = k;
    marks.push_back(mark);
  }
  return marks;
}

TEST_F(ManualDuplexJobTest, AJobWithManualTwoSidedPrintingComesOutOneSidedWithoutAGuide) {
  AddDeskOnAFile();
  DriverDevmode defaults{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, Open(u"Desk"), nullptr, &defaults.Public, nullptr, DM_OUT_BUFFER), IDOK);
  DriverDevmode settings{};
  PromptSheet(u"Desk", defaults, settings, u"Basic", [](HWND sheet) {
    EXPECT_TRUE(automation::Click(sheet, 1414));
    EXPECT_EQ(automation::ReadControl(sheet, 1414)->check, BST_CHECKED);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(settings.Private.Duplex, 5);
  const stream_reader::StreamContents printed = PrintThreePages(settings);
  EXPECT_EQ(PageMarks(printed), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(printed.duplexPauses, 0);
  EXPECT_EQ(printed.jobHeaders, 1) << "sent at once, not replayed from a store";
  EXPECT_EQ(GuideStarts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace korla::ui::testing
