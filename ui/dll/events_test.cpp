// The printer, driver and document events and the job check, as the spooler
// and GDI call them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/kernel/process.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/ui_data.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

using PrinterEvent = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
using DocumentEvent = INT(WINAPI*)(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID);
using UpgradePrinter = BOOL(WINAPI*)(DWORD, LPBYTE);
using QueryPrint = BOOL(WINAPI*)(PDEVQUERYPRINT_INFO);

// Calls the driver's exported entry points the way the spooler and GDI would, then reads back what
// they left in printer data, default DEVMODEs and job states. ReadData and ReadSize fetch printer
// data by name, giving an empty record or a size of 0 when it is missing, and DefaultDevmode
// copies the printer's default DEVMODE. PrinterEventTest covers the per-user records written when
// a printer is added, the other printer and driver events, and upgrades. JobTest starts jobs
// through StartJob, reads their status and the recorded guide starts, and checks the job query.
std::vector<BYTE> ReadData(HANDLE printer, std::u16string name) {
  DWORD type = 0, needed = 0;
  // A first call with no buffer only reports the size needed.
  GetPrinterDataW(printer, name.data(), &type, nullptr, 0, &needed);
  std::vector<BYTE> data(needed);
  if (GetPrinterDataW(printer, name.data(), &type, data.data(), needed, &needed) != ERROR_SUCCESS) return {};
  return data;
}

DWORD ReadSize(HANDLE printer, std::u16string name) {
  std::vector<BYTE> data = ReadData(printer, std::move(name));
  DWORD size = 0;
  // Only a four-byte value is taken as a size; anything else, missing data included, reads as 0.
  if (data.size() == sizeof size) std::memcpy(&size, data.data(), sizeof size);
  return size;
}

std::vector<BYTE> DefaultDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  if (!GetPrinterW(printer, 2, block.data(), needed, &needed)) return {};
  const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode;
  if (!dm) return {};
  const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
  // The DEVMODE spans its public size plus its private extra, 220 + 4844 = 5064 for this driver.
  return {bytes, bytes + dm->dmSize + dm->dmDriverExtra};
}

class PrinterEventTest : public UiDllTest {};

TEST_F(PrinterEventTest, NewPrinterGetsTheUsersRecordAndItsDefaultDevmode) {
  AddPrinter(u"Office");
  HANDLE printer = Open(u"Office");
  // Adding a printer stores the record and its size under the user's suffix, here "User", and
  // makes the same bytes the printer's default DEVMODE.
  EXPECT_EQ(ReadSize(printer, u"PrivateDevmodeDataSizeUser"), 5064u);
  const std::vector<BYTE> stored = ReadData(printer, u"PrivateDevmodeDataUser");
  ASSERT_EQ(stored.size(), 5064u);
  const auto& record = *reinterpret_cast<const DriverDevmode*>(stored.data());
  EXPECT_EQ(record.Private.Signature, kPrivateSignature);
  EXPECT_EQ(FieldText(record.Public.dmDeviceName), kDriverName);
  EXPECT_EQ(DefaultDevmode(printer), stored);
}

TEST_F(PrinterEventTest, EachUserHasAPairOfTheirOwn) {
  auto facts = machine::GetFacts();
  // A 41-character name: the value names take only its first 31 characters, so the trailing "b"
  // never appears.
  facts.userName = std::u16string(40, u'a') + u"b";
  machine_.SetFacts(facts);
  AddPrinter(u"Office");
  HANDLE printer = Open(u"Office");
  const std::u16string suffix(31, u'a');
  EXPECT_EQ(ReadSize(printer, u"PrivateDevmodeDataSize" + suffix), 5064u);
  EXPECT_EQ(ReadData(printer, u"PrivateDevmodeData" + suffix).size(), 5064u);
  // Nothing is written under the "User" suffix for this user.
  EXPECT_EQ(ReadSize(printer, u"PrivateDevmodeDataSizeUser"), 0u);
}

TEST_F(PrinterEventTest, EventsByKind) {
  AddPrinter(u"Office");
  HANDLE printer = Open(u"Office");
  std::u16string name = u"Office";
  // The record is removed beforehand, so the check below shows that the delete event does not
  // write it anew.
  ASSERT_EQ(DeletePrinterDataW(printer, std::u16string(u"PrivateDevmodeDataUser").data()), ERROR_SUCCESS);
  auto event = Export<PrinterEvent>("DrvPrinterEvent");
  EXPECT_TRUE(event(name.data(), PRINTER_EVENT_DELETE, 0, 0));
  EXPECT_TRUE(ReadData(printer, u"PrivateDevmodeDataUser").empty());
  // The refresh opens the printer without asking for rights, which the
  // spooler does not let change printer data.
  EXPECT_TRUE(event(name.data(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
  std::u16string missing = u"Missing";
  // Initializing a printer that does not exist reports failure.
  EXPECT_FALSE(event(missing.data(), PRINTER_EVENT_INITIALIZE, 0, 0));

  auto driverEvent = Export<BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM)>("DrvDriverEvent");
  // DrvDriverEvent answers FALSE for both the initialize and the delete event.
  EXPECT_FALSE(driverEvent(DRIVER_EVENT_INITIALIZE, 3, nullptr, 0));
  EXPECT_FALSE(driverEvent(DRIVER_EVENT_DELETE, 3, nullptr, 0));
}

TEST_F(PrinterEventTest, NothingWrittenIsNoSuccess) {
  // Without the picture module the UI data cannot be made.
  RemoveInstalled("KVT30ResBmp.dll");
  AddPrinter(u"Office");
  HANDLE printer = Open(u"Office");
  // Without the picture module the user's record is never stored, and initializing again reports
  // failure instead of success.
  EXPECT_EQ(ReadSize(printer, u"PrivateDevmodeDataSizeUser"), 0u);
  std::u16string name = u"Office";
  EXPECT_FALSE(Export<PrinterEvent>("DrvPrinterEvent")(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(ReadSize(printer, u"PrivateDevmodeDataSizeUser"), 0u);
}

TEST_F(PrinterEventTest, UpgradeBringsTheVersionRecordUp) {
  AddPrinter(u"Office");
  HANDLE printer = Open(u"Office");
  std::u16string name = u"Office";
  DRIVER_UPGRADE_INFO_1 info{name.data(), nullptr};
  auto upgrade = Export<UpgradePrinter>("DrvUpgradePrinter");
  auto record = [&] { return ReadData(printer, u"PrinterData"); };

  ASSERT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
  // A printer with no record gets the fresh eight-byte record, with its size, 8, stored beside it.
  EXPECT_EQ(record(), (std::vector<BYTE>{0x00, 0x06, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadSize(printer, u"PrinterDataSize"), 8u);

  // An older record of 6 bytes keeps them.
  std::vector<BYTE> old{0x00, 0x05, 6, 0, 0xAA, 0xBB};
  DWORD size = 6;
  SetPrinterDataW(printer, std::u16string(u"PrinterDataSize").data(), REG_DWORD, reinterpret_cast<LPBYTE>(&size), 4);
  SetPrinterDataW(printer, std::u16string(u"PrinterData").data(), REG_BINARY, old.data(), 6);
  ASSERT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
  // The first four bytes are rewritten, the old fifth and sixth bytes stay in place, and two zeros
  // pad the record to eight.
  EXPECT_EQ(record(), (std::vector<BYTE>{0x00, 0x06, 8, 0, 0xAA, 0xBB, 0, 0}));

  SetLastError(0);
  // Only level 1 is accepted; any other level fails with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PrinterEventTest, UpgradeThroughTheSpooler) {
  AddPrinter(u"Office");
  HANDLE printer = Open(u"Office");
  // Adding the driver again upgrades every printer that uses it. The new
  // files replace the loaded module, so the test lets go of it first.
  FreeLibrary(dll_);
  dll_ = nullptr;
  std::u16string name(kDriverName), environment = u"Windows x64",
      driverPath = u"C:\\Windows\\System32\\spool\\drivers\\x64\\mq4870dr.dll",
      uiPath = u"C:\\Windows\\System32\\spool\\drivers\\x64\\mq4870ui.dll";
  DRIVER_INFO_3W info{3, name.data(), environment.data(), driverPath.data(), uiPath.data(), uiPath.data(),
                      nullptr, nullptr, nullptr, nullptr};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  // The upgrade run by AddPrinterDriverW leaves the same eight-byte record as a direct call.
  EXPECT_EQ(ReadData(printer, u"PrinterData"), (std::vector<BYTE>{0x00, 0x06, 8, 0, 0, 0, 0, 0}));
}

class JobTest : public UiDllTest {
 protected:
  JobTest() {
    // The program installed as Flipwise.exe records each command line it gets in
    // C:\flipwise-starts.txt, which GuideStarts reads.
    EXPECT_TRUE(kernel::InstallProgram(FLIPWISE_STAND_IN, std::u16string(kDriverFilesDir) + u"\\Flipwise.exe"));
    AddPrinter(u"Office");
  }
  // Starts a job with the DEVMODE and reports its start to the driver; the job's id.
  DWORD StartJob(const void* devmode) {
    std::u16string name = u"Office", document = u"Pages";
    PRINTER_DEFAULTSW defaults{nullptr, static_cast<DEVMODEW*>(const_cast<void*>(devmode)), PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
    opened_.push_back(printer);
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(id, 0u);
    // Escape 13 is DOCUMENTEVENT_STARTDOCPOST; its input is the job id, which the driver uses to
    // read the job's DEVMODE and decide whether to start the guide.
    EXPECT_EQ(Export<DocumentEvent>("DrvDocumentEvent")(printer, nullptr, 13, sizeof id, &id, 0, nullptr), 1);
    // The document is ended only after the event, so the job still exists while the driver reads
    // it.
    EndDocPrinter(printer);
    return id;
  }
  DWORD JobStatus(DWORD id) { return JobInfo(id).status; }
  // The status text the spooler shows for the job.
  std::u16string JobStatusText(DWORD id) { return JobInfo(id).text; }
  struct JobState {
    DWORD status = 0;
    std::u16string text;
  };
  JobState JobInfo(DWORD id) {
    HANDLE printer = Open(u"Office");
    DWORD needed = 0;
    GetJobW(printer, id, 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    // A job that cannot be read gives status 0 and no text.
    if (!GetJobW(printer, id, 2, block.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<JOB_INFO_2W*>(block.data());
    return {info->Status, info->pStatus ? info->pStatus : u""};
  }
  // The command lines of the guides started so far, once every process this
  // test started has ended.
  std::vector<std::string> GuideStarts() {
    // wait reaps children until none is left and is retried when interrupted, so the file is read
    // only after every started guide has ended.
    while (::wait(nullptr) > 0 || errno == EINTR) {
    }
    std::vector<std::string> lines;
    std::ifstream in(machine_.Host(u"C:\\flipwise-starts.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(JobTest, OnlyTwoPassJobsStartTheGuideWithTheDriverName) {
  const std::string started =
      "\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Flipwise.exe\" KORLA QX-T7730N Series";
  // Only DMDUP_VERTICAL and DMDUP_HORIZONTAL start the guide; 0, DMDUP_SIMPLEX and any other value
  // do not.
  const struct {
    short duplex;
    bool startsGuide;
  } cases[] = {{0, false}, {DMDUP_SIMPLEX, false}, {DMDUP_VERTICAL, true}, {DMDUP_HORIZONTAL, true},
               {4, false}, {5, false}, {-7, false}};
  for (const auto& c : cases) {
    DriverDevmode record = DriverRecord();
    record.Public.dmDuplex = c.duplex;
    StartJob(&record);
    EXPECT_EQ(GuideStarts(), c.startsGuide ? std::vector<std::string>{started} : std::vector<std::string>{})
        << c.duplex;
    // The file is removed so each case sees only its own starts.
    std::filesystem::remove(machine_.Host(u"C:\\flipwise-starts.txt"));
  }

  DriverDevmode foreign = DriverRecord();
  foreign.Public.dmDuplex = DMDUP_VERTICAL;
  // With 16 private bytes the record, 220 + 16 = 236 bytes, is shorter than DriverDevmode, so
  // AsksForDuplex rejects it although dmDuplex is DMDUP_VERTICAL.
  foreign.Public.dmDriverExtra = 16;
  StartJob(&foreign);
  EXPECT_TRUE(GuideStarts().empty());
}

TEST_F(JobTest, OtherDocumentEvents) {
  auto event = Export<DocumentEvent>("DrvDocumentEvent");
  // The escapes DrvDocumentEvent handles answer success, 1, and every other escape answers
  // unsupported, 0.
  for (INT escape : {1, 5, 6, 10, 12, 13}) EXPECT_EQ(event(nullptr, nullptr, escape, 0, nullptr, 0, nullptr), 1) << escape;
  for (INT escape : {2, 3, 4, 7, 11, 14}) EXPECT_EQ(event(nullptr, nullptr, escape, 0, nullptr, 0, nullptr), 0) << escape;
}

// No property sheet was shown in this process: the driver's reason comes in
// the language setup stored all the same.
TEST_F(JobTest, SpoolerHoldsAJobTheDriverCannotPrintWithTheDriversReason) {
  SetDriverLanguage(u"Simplified_Chinese");
  DriverDevmode record = DriverRecord();
  const DWORD good = StartJob(&record);
  // A 156-byte public part with no private part cannot be merged, so the spooler holds this job.
  record.Public.dmSize = 156;
  record.Public.dmDriverExtra = 0;
  const DWORD small = StartJob(&record);
  EXPECT_FALSE(JobStatus(good) & JOB_STATUS_BLOCKED_DEVQ);
  EXPECT_TRUE(JobStatus(small) & JOB_STATUS_BLOCKED_DEVQ);
  // The reason is in the driver's Simplified Chinese texts, taken from the language setup stored
  // before, although no sheet was shown.
  EXPECT_EQ(JobStatusText(small), u"此文档设置不能用于该打印机。");
}

TEST_F(JobTest, QueryPrint) {
  auto query = Export<QueryPrint>("DevQueryPrintEx");
  DriverDevmode record = DriverRecord();
  DEVQUERYPRINT_INFO info{sizeof info, 1, nullptr, &record.Public, nullptr, 0, 0};
  // A null DEVMODE is accepted too; level 0 and a null info are refused.
  EXPECT_TRUE(query(&info));
  info.pDevMode = nullptr;
  EXPECT_TRUE(query(&info));
  info.Level = 0;
  EXPECT_FALSE(query(&info));
  EXPECT_FALSE(query(nullptr));

  // A DEVMODE that cannot be merged is refused; a reason buffer of no
  // characters is not written, not even before it.
  record.Public.dmSize = 156;
  WCHAR guard[4] = {u'x', u'x', u'x', u'x'};
  // The reason buffer starts at guard[2] with room for no characters.
  info = {sizeof info, 1, nullptr, &record.Public, guard + 2, 0, 0};
  EXPECT_FALSE(query(&info));
  EXPECT_EQ(std::u16string_view(guard, 4), u"xxxx");
  const std::u16string_view reason = u"These document settings cannot be used with this printer.";
  // cchNeeded counts the reason and its terminator.
  EXPECT_EQ(info.cchNeeded, reason.size() + 1);
  info.pszErrorStr = guard;
  info.cchErrorStr = 4;
  EXPECT_FALSE(query(&info));
  // With room for four characters, the reason is cut to three and terminated.
  EXPECT_EQ(std::u16string_view(guard, 4), std::u16string_view(u"The\0", 4));
}

}  // namespace
}  // namespace korla::ui::testing
