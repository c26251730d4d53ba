// The spooler's calls into the printer's driver UI DLL.
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"

#include "platform/spooler/driver_ui.h"
#include "platform/spooler/printer_folder.h"
#include "platform/spooler/spooler_test_support.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/property_sheet.h"
#include "platform/user/user_types.h"

using namespace korla;
using namespace korla::spooler::testing;

namespace {

// The test driver's DEVMODE is the public DEVMODEW followed by 8 private bytes, which the tests
// expect to read "TESTPRIV".
constexpr LONG kRecordSize = sizeof(DEVMODEW) + 8;

// Each test gets a fresh printer "Ui" on LPT1: and a handle opened with no defaults. Tests that
// need administering rights open a second handle with PRINTER_ALL_ACCESS, and the plain handle is
// the one expected to be refused.
class DriverUi : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    ClosePrinter(AddPrinter(u"Ui", u"LPT1:"));
    ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, nullptr));
  }
  // Only the fixture's handle is closed here; handles a test opens itself are closed by that test.
  void TearDown() override { ClosePrinter(printer_); }
  std::u16string name_ = u"Ui";
  HANDLE printer_ = nullptr;
};

TEST_F(DriverUi, DocumentPropertiesWithoutDialog) {
  // Mode 0 with no buffers is a size query, so the answer is the whole record size, private bytes
  // included.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, 0), kRecordSize);
  // Without a handle the printer is opened by name.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name_.data(), nullptr, nullptr, 0), kRecordSize);
  // The output buffer must hold the full record, or the private bytes checked below would not fit.
  std::vector<BYTE> out(kRecordSize);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), dm, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Ui");
  EXPECT_EQ(dm->dmCopies, 1);
  EXPECT_EQ(std::memcmp(out.data() + sizeof(DEVMODEW), "TESTPRIV", 8), 0);

  // The input is a copy of the driver's defaults with only dmCopies changed, so the result shows
  // the input merged into the output.
  std::vector<BYTE> in = out;
  auto* input = reinterpret_cast<DEVMODEW*>(in.data());
  input->dmCopies = 3;
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), dm, input, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(dm->dmCopies, 3);
  // Asking for output with no output buffer fails with -1 and ERROR_INVALID_PARAMETER.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, input, DM_IN_BUFFER | DM_OUT_BUFFER), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr), kRecordSize);
  std::u16string missing = u"Missing";
  // An unknown name with no handle fails with -1 and ERROR_INVALID_PRINTER_NAME, since no printer
  // can be opened.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, missing.data(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

// A person at a driver's sheet, "<printer> Properties" or "<printer> Printing
// Preferences" (the document sheet, as Windows titles it): checks the header's
// icon and the page's copies, types new ones and ends with OK or Cancel.
void AnswerSheet(const std::u16string& title, const char16_t* shownCopies, const char16_t* typedCopies, int button) {
  // This runs on its own thread, because the call under test blocks in the sheet until a button is
  // pressed.
  HWND sheet = automation::WaitForWindow(nullptr, title.c_str());
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(SendMessageW(sheet, WM_GETICON, ICON_BIG, 0), 0) << "the driver's icon 64082";
  EXPECT_TRUE(automation::ReadControl(sheet, IDHELP)->enabled) << "the page has help";
  // A null shownCopies skips the copies check, for sheets whose page content is not examined.
  if (shownCopies) {
    EXPECT_EQ(automation::ReadControl(sheet, 101)->text, shownCopies);
    EXPECT_TRUE(automation::SetText(sheet, 101, typedCopies));
  }
  EXPECT_TRUE(automation::Click(sheet, button));
}

TEST_F(DriverUi, DocumentPropertiesPromptShowsTheDriversSheet) {
  std::vector<BYTE> in(kRecordSize), out(kRecordSize);
  auto* input = reinterpret_cast<DEVMODEW*>(in.data());
  auto* output = reinterpret_cast<DEVMODEW*>(out.data());
  // The driver's defaults are read into in, so the input is a valid record before its copies are
  // set to 3.
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), input, nullptr, DM_OUT_BUFFER), IDOK);
  input->dmCopies = 3;
  struct Case {
    int button;
    LONG answer;
    short copies;
  };
  // output is reused across both cases. After OK it holds 7, so Cancel reading 3 shows the input
  // is copied back rather than output being left alone.
  for (const Case& c : {Case{IDOK, IDOK, 7}, Case{IDCANCEL, IDCANCEL, 3}}) {
    SCOPED_TRACE(c.button);
    std::thread person(AnswerSheet, u"Ui Printing Preferences", u"3", u"7", c.button);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), output, input,
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER), c.answer);
    person.join();
    EXPECT_EQ(output->dmCopies, c.copies) << "Cancel gives back the DEVMODE given";
    EXPECT_EQ(std::memcmp(out.data() + sizeof(DEVMODEW), "TESTPRIV", 8), 0);
  }
  std::thread person(AnswerSheet, u"Ui Printing Preferences", nullptr, nullptr, IDOK);
  // The advanced form answers 1 when the sheet is closed with OK.
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer_, name_.data(), output, input), 1);
  person.join();
}

// The printers folder's Printing Preferences store the user's defaults (level
// 9), starting from the printer's while the user has none; Printing Defaults,
// for those who may administer the printer, store the printer's own (level 8).
TEST_F(DriverUi, PrintingPreferencesAndDefaultsOfThePrintersFolder) {
  // GetPrinterW is called twice: first for the size, then for the data. A failed read gives -1 and
  // a missing DEVMODE gives 0. Levels 8 and 9 both go through PRINTER_INFO_8W, since each record
  // starts with its pDevMode.
  const auto copiesOf = [this](DWORD level) -> int {
    DWORD needed = 0;
    GetPrinterW(printer_, level, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(printer_, level, info.data(), needed, &needed)) return -1;
    const DEVMODEW* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode
                                    : reinterpret_cast<PRINTER_INFO_8W*>(info.data())->pDevMode;
    return dm ? dm->dmCopies : 0;
  };
  // The printer's own default starts at the driver's 1 copy.
  EXPECT_EQ(copiesOf(8), 1);
  EXPECT_EQ(copiesOf(9), 0) << "no preferences of the user's own yet";

  // Cancel must store nothing, so level 9 stays without a DEVMODE.
  std::thread cancelled(AnswerSheet, u"Ui Printing Preferences", u"1", u"4", IDCANCEL);
  EXPECT_EQ(spooler::ShowPrintingPreferences(nullptr, printer_), IDCANCEL);
  cancelled.join();
  EXPECT_EQ(copiesOf(9), 0);
  std::thread preferences(AnswerSheet, u"Ui Printing Preferences", u"1", u"4", IDOK);
  EXPECT_EQ(spooler::ShowPrintingPreferences(nullptr, printer_), IDOK);
  preferences.join();
  // OK stores the typed 4 as the user's defaults only, and the printer's own stays 1.
  EXPECT_EQ(copiesOf(9), 4);
  EXPECT_EQ(copiesOf(8), 1);
  std::thread again(AnswerSheet, u"Ui Printing Preferences", u"4", u"4", IDCANCEL);
  EXPECT_EQ(spooler::ShowPrintingPreferences(nullptr, printer_), IDCANCEL) << "the sheet starts from the user's defaults";
  again.join();

  // The fixture's handle lacks administering rights, so Printing Defaults fails with -1 and
  // ERROR_ACCESS_DENIED before any sheet appears.
  EXPECT_EQ(spooler::ShowPrintingDefaults(nullptr, printer_), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  ASSERT_TRUE(OpenPrinterW(name_.data(), &admin, &all));
  // Only the admin handle opens the Printing Defaults sheet, and its OK stores 6 at level 8.
  std::thread defaults(AnswerSheet, u"Ui Printing Defaults", u"1", u"6", IDOK);
  EXPECT_EQ(spooler::ShowPrintingDefaults(nullptr, admin), IDOK);
  defaults.join();
  ClosePrinter(admin);
  EXPECT_EQ(copiesOf(8), 6);
  EXPECT_EQ(copiesOf(9), 4) << "the user's own preferences stay";
  // A level-9 record with a null DEVMODE clears the user's own defaults, so the next sheet starts
  // from the printer's 6.
  PRINTER_INFO_9W none{nullptr};
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&none), 0));
  std::thread fresh(AnswerSheet, u"Ui Printing Preferences", u"6", u"6", IDCANCEL);
  EXPECT_EQ(spooler::ShowPrintingPreferences(nullptr, printer_), IDCANCEL) << "without own preferences, the printer's";
  fresh.join();
}

TEST_F(DriverUi, PrinterPropertiesShowsTheDeviceSheetWithThePermission) {
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  ASSERT_TRUE(OpenPrinterW(name_.data(), &admin, &all));
  // The plain handle should give the sheet DPS_NOPERMISSION and the admin handle no flags.
  // DeviceFlags is read back after each sheet to check which was given.
  for (auto [handle, flags] : {std::pair{printer_, DWORD{DPS_NOPERMISSION}}, std::pair{admin, DWORD{0}}}) {
    std::thread person(AnswerSheet, u"Ui Properties", nullptr, nullptr, IDOK);
    EXPECT_TRUE(PrinterProperties(nullptr, handle));
    person.join();
    // value starts at 99, so a read that left it untouched cannot pass as 0.
    DWORD type = 0, value = 99, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"DeviceFlags"), &type, reinterpret_cast<LPBYTE>(&value),
                              sizeof value, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value, flags);
  }
  ClosePrinter(admin);
  // A null handle fails without showing any sheet.
  EXPECT_FALSE(PrinterProperties(nullptr, nullptr));
}

// The job carries a DEVMODE with 99 copies, which the test driver refuses. The job should stay
// held with JOB_STATUS_BLOCKED_DEVQ, and its status text should be the driver's reason, as
// QueryPrint passes it out.
TEST_F(DriverUi, JobTheDriverRefusesIsHeldWithItsReason) {
  std::vector<BYTE> devmode(kRecordSize);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), dm, nullptr, DM_OUT_BUFFER), IDOK);
  dm->dmCopies = 99;
  // The DEVMODE given at open becomes the default for jobs started on that handle.
  PRINTER_DEFAULTSW defaults{nullptr, dm, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name_.data(), &printer, &defaults));
  std::u16string document = u"Many";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  // The document is started and ended with no data written, so only the driver's check decides the
  // job's state.
  const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(EndDocPrinter(printer));
  std::vector<BYTE> buffer(2048);
  DWORD needed = 0;
  ASSERT_TRUE(GetJobW(printer, id, 2, buffer.data(), 2048, &needed));
  const auto* job = reinterpret_cast<JOB_INFO_2W*>(buffer.data());
  EXPECT_TRUE(job->Status & JOB_STATUS_BLOCKED_DEVQ);
  EXPECT_EQ(std::u16string(job->pStatus), u"Too many copies");
  // The refused DEVMODE stays with the held job unchanged.
  EXPECT_EQ(job->pDevMode->dmCopies, 99);
  ClosePrinter(printer);
}

TEST_F(DriverUi, ImpersonationCallsAreFoundInSpoolss) {
  HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
  ASSERT_NE(spoolss, nullptr);
  using Revert = HANDLE(WINAPI*)();
  using Impersonate = BOOL(WINAPI*)(HANDLE);
  const auto revert = reinterpret_cast<Revert>(reinterpret_cast<void*>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
  const auto impersonate =
      reinterpret_cast<Impersonate>(reinterpret_cast<void*>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
  ASSERT_TRUE(revert && impersonate);
  // RevertToPrinterSelf hands back the client token that ImpersonatePrinterClient later consumes.
  HANDLE token = revert();
  ASSERT_NE(token, nullptr);
  EXPECT_TRUE(impersonate(token));
  EXPECT_FALSE(impersonate(token));  // the token is used up
  FreeLibrary(spoolss);
}

TEST_F(DriverUi, PerUserAndDefaultSettings) {
  std::vector<BYTE> devmode(kRecordSize);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), dm, nullptr, DM_OUT_BUFFER), IDOK);
  DWORD needed = 0;
  std::vector<BYTE> buffer(1024);
  // No per-user DEVMODE exists yet, so level 9 reads back a null pointer.
  ASSERT_TRUE(GetPrinterW(printer_, 9, buffer.data(), 1024, &needed));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W*>(buffer.data())->pDevMode, nullptr);
  dm->dmCopies = 4;
  // Level 9 needs no administering rights, so the plain handle may set it.
  PRINTER_INFO_9W perUser{dm};
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&perUser), 0));
  ASSERT_TRUE(GetPrinterW(printer_, 9, buffer.data(), 1024, &needed));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W*>(buffer.data())->pDevMode->dmCopies, 4);
  // Level 8 changes the printer's own default, which needs administering rights.
  dm->dmCopies = 5;
  PRINTER_INFO_8W global{dm};
  EXPECT_FALSE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&global), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  ASSERT_TRUE(OpenPrinterW(name_.data(), &admin, &all));
  ASSERT_TRUE(SetPrinterW(admin, 8, reinterpret_cast<LPBYTE>(&global), 0));
  ASSERT_TRUE(GetPrinterW(admin, 8, buffer.data(), 1024, &needed));
  // The returned size is the record plus the DEVMODE copied after it, record size included.
  EXPECT_EQ(needed, sizeof(PRINTER_INFO_8W) + kRecordSize);
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode->dmCopies, 5);
  // Level 5 does not take this record and fails with ERROR_INVALID_LEVEL, even on an admin handle.
  EXPECT_FALSE(SetPrinterW(admin, 5, reinterpret_cast<LPBYTE>(&global), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // The printer deleted, the user's own settings for it go too; another
  // printer's stay.
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&perUser), 0));
  HKEY perUserKey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModePerUser", 0, KEY_ALL_ACCESS, &perUserKey), ERROR_SUCCESS);
  const DWORD other = 1;
  // A value for another printer name is planted to show that deletion removes only the deleted
  // printer's value.
  ASSERT_EQ(RegSetValueExW(perUserKey, u"Other printer", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&other), sizeof other), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueExW(perUserKey, name_.c_str(), nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // DeletePrinter needs the admin handle; the plain handle is closed only in TearDown.
  ASSERT_TRUE(DeletePrinter(admin));
  EXPECT_EQ(RegQueryValueExW(perUserKey, name_.c_str(), nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(perUserKey, u"Other printer", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(perUserKey);
  ClosePrinter(admin);
}

TEST_F(DriverUi, ReaddingTheDriverLeavesALoadedUiDllIntact) {
  // The UI DLL is loaded from the driver directory's version-3 folder, where AddTestDriver places
  // the update below.
  const std::u16string installed = std::u16string(machine::kDriverDir) + u"\\3\\TestUI.dll";
  HMODULE module = LoadLibraryW(installed.c_str());
  ASSERT_NE(module, nullptr);
  using ConvertDevMode = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
  const auto convert = reinterpret_cast<ConvertDevMode>(reinterpret_cast<void*>(GetProcAddress(module, "DrvConvertDevMode")));
  ASSERT_NE(convert, nullptr);
  // A new version of the UI DLL, wholly other code, is added over the loaded one.
  ASSERT_TRUE(kernel::InstallProgram(KORLA_TEST_PORT_UI, std::u16string(machine::kDriverDir) + u"\\TestUI.dll"));
  ASSERT_TRUE(AddTestDriver()) << GetLastError();
  std::ifstream added(machine_.Host(installed), std::ios::binary), update(KORLA_TEST_PORT_UI, std::ios::binary);
  // The file at the installed path must now match the update byte for byte.
  ASSERT_EQ(std::string(std::istreambuf_iterator<char>(added), {}), std::string(std::istreambuf_iterator<char>(update), {}));
  std::vector<BYTE> devmode(kRecordSize);
  LONG size = kRecordSize;
  // The function pointer from the first load must still run its own code and give the private
  // "TESTPRIV" bytes.
  EXPECT_TRUE(convert(name_.data(), nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(std::memcmp(devmode.data() + sizeof(DEVMODEW), "TESTPRIV", 8), 0);
  FreeLibrary(module);
}

}  // namespace
