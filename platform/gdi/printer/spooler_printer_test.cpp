#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/engine/winddi.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/spooler_printer.h"
#include "platform/gdi/printer/test_printer.h"
#include "platform/kernel/errors.h"
#include "platform/spooler/winspool.h"

namespace korla::gdi::printer {
namespace {

using SpoolerPrinterTest = gdi::testing::TestPrinterTest;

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

TEST_F(SpoolerPrinterTest, AJobDeletedInTheSpoolerIsCancelledForTheDriver) {
  HDC dc = CreateDCW(nullptr, u"Test", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW doc{sizeof(DOCINFOW), u"Doomed", nullptr, nullptr, 0};
  int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  std::u16string name = u"Test";
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &other, nullptr));
  ASSERT_TRUE(SetJobW(other, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(other);
  EndPage(dc);
  EndDoc(dc);
  std::string calls = DriverCalls();
  EXPECT_NE(calls.find("EndDoc 0 aborted"), std::string::npos) << calls;
  DeleteDC(dc);
  EXPECT_EQ(Printed(), "");
}

// Whether the job was cancelled is asked of the spooler at each step of the
// job (its start, each page's start and end, its end) by reading the job's
// record; a record larger than the question first makes room for is read
// whole, not taken for a job that is gone.
TEST_F(SpoolerPrinterTest, AJobWithALargeRecordIsNotCancelled) {
  HDC dc = CreateDCW(nullptr, u"Test", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  const std::u16string name(2000, u'n');
  DOCINFOW doc{sizeof(DOCINFOW), name.c_str(), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  for (int page = 1; page <= 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    PatBlt(dc, 0, 0, page, 1, BLACKNESS);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(DriverCalls().find("aborted"), std::string::npos) << DriverCalls();
  DeleteDC(dc);
  EXPECT_EQ(Printed(), "page#\npage##\n");
}

// After ResetDCW the next document's job carries the new DEVMODE.
TEST_F(SpoolerPrinterTest, AResetDcGivesTheNextJobItsDevmode) {
  DEVMODEW devmode{};
  devmode.dmSize = sizeof(devmode);
  devmode.dmFields = DM_ORIENTATION;
  devmode.dmOrientation = DMORIENT_PORTRAIT;
  HDC dc = CreateDCW(u"WINSPOOL", u"Test", nullptr, &devmode);
  ASSERT_NE(dc, nullptr) << GetLastError();
  devmode.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_EQ(ResetDCW(dc, &devmode), dc);
  DOCINFOW doc{sizeof(DOCINFOW), u"Turned", nullptr, nullptr, 0};
  int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  std::u16string name = u"Test";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DWORD needed = 0;
  GetJobW(printer, static_cast<DWORD>(job), 2, nullptr, 0, &needed);
  std::vector<std::max_align_t> buffer(needed / sizeof(std::max_align_t) + 1);
  ASSERT_TRUE(GetJobW(printer, static_cast<DWORD>(job), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed));
  const DEVMODEW* jobDevmode = reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->pDevMode;
  ASSERT_NE(jobDevmode, nullptr);
  EXPECT_EQ(jobDevmode->dmOrientation, DMORIENT_LANDSCAPE);
  ClosePrinter(printer);
  EndDoc(dc);
  DeleteDC(dc);
}

TEST_F(SpoolerPrinterTest, UnknownPrintersAndOtherDriversAreRefused) {
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"Nobody", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(CreateDCW(u"PLOTTER", u"Test", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace korla::gdi::printer
