// The uninstaller as a person meets it: started from its installed folder,
// its printer list, Remove one and Remove all, the progress and finished
// pages, the restart question, its refusals and the batch that deletes it.
#include <gtest/gtest.h>

#include "platform/kernel/process.h"
#include "platform/kernel/test_child.h"
#include "platform/testing/start_program.h"
#include "platform/user/automation.h"
#include "platform/shell/command_processor_install.h"
#include "platform/spooler/wsd_port_fixture.h"
#include "platform/user/picture_test_support.h"
#include "setup/program/setup_app_fixture.h"
#include "setup/program/uninstall/uninstall_driving.h"
#include "setup/program/uninstall/uninstall_fixture.h"

namespace setup::testing {
namespace {

namespace automation = korla::automation;

constexpr char16_t kPrinter0[] = u"KORLA QX-T7730N Series 0000";
constexpr char16_t kPrinter1[] = u"KORLA QX-T7730N Series 0001";
constexpr int kList = kPrinterList, kBar = kRemovalBar;

class UninstallAppTest : public UninstallFixture {
 protected:
  // Sets the machine's time scale to 0.05 for every test, and installs the command processor so
  // that the batch file the uninstaller starts when it finishes can run.
  void SetUp() override {
    UninstallFixture::SetUp();
    korla::machine::Facts facts = korla::machine::GetFacts();
    facts.timeScale = 0.05;
    machine_.SetFacts(facts);
    ASSERT_TRUE(korla::shell::InstallCommandProcessor());
  }
  // Releases a held removal before closing its mutex, so that a blocked removal command can end.
  // Then it ends every uninstaller or helper this test started, with exit code 1, so a failed test
  // leaves no process running.
  void TearDown() override {
    if (held_) {
      ReleaseRemoval();
      CloseHandle(held_);
    }
    for (HANDLE process : processes_) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
  }
  static std::u16string Uninstaller() { return std::u16string(kUninstallerFolder) + u"\\setup.exe"; }
  // The removal command waits until ReleaseRemoval: the progress page stays up.
  void HoldRemoval() {
    ASSERT_TRUE(korla::kernel::InstallProgram(RUNDLL32_STANDIN, u"C:\\Windows\\System32\\rundll32.exe"));
    held_ = CreateMutexW(nullptr, TRUE, u"Local\\KorlaRemovalHeld");
  }
  void ReleaseRemoval() {
    // `released_` keeps this to a single release, whether the test releases the hold itself or
    // TearDown does. A second ReleaseMutex on a mutex this thread no longer owns would fail.
    if (!released_) ReleaseMutex(held_);
    released_ = true;
  }
  HANDLE Start() {
    // Quotes the program path so that it stays one argument. Only handles that are not null are
    // kept for TearDown; a failed start returns null to the test.
    HANDLE process = korla::testing::StartProgram(u"\"" + Uninstaller() + u"\" -uninstall");
    if (process) processes_.push_back(process);
    return process;
  }
  // These wrappers bind kRemovalTimeout, so each wait in these tests has the same limit.
  static std::u16string Answer(HANDLE process, int answer) { return AnswerBox(process, answer); }
  static DWORD ExitCode(HANDLE process) { return setup::testing::ExitCode(process, kRemovalTimeout); }
  static void KeepPicture(HWND window, const char* name) { setup::testing::KeepPicture(window, name, kRemovalTimeout); }
  std::string ReadMachineFile(std::u16string_view path) {
    // Read in binary so that the batch's "\n" bytes reach the comparison unchanged;
    // `machine_.Host` maps the machine path to where the file really lies.
    std::ifstream in(machine_.Host(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The frame on its finished page after Remove all.
  HWND FinishedAfterRemoveAll(HANDLE uninstaller) {
    HWND frame = ListPageOf(uninstaller);
    // The `&&` chain stops at the first failure: no list page, a failed click, or no finished
    // page. Each gives nullptr, which callers check with ASSERT_NE.
    return frame && automation::Click(frame, kRemoveAll) && Shows(frame, kDone) ? frame : nullptr;
  }
  // Texts of the Simplified Chinese module: its DLL first in the list.
  void UseSimplifiedChinese() {
    std::filesystem::copy_file(machine_.Host(std::u16string(kTestProgramFolder) + u"\\x64\\KVT30Setupzhcn.dll"),
                               machine_.Host(std::u16string(kUninstallerFolder) + u"\\KVT30Setupzhcn.dll"),
                               std::filesystem::copy_options::overwrite_existing);
    // The entry is inserted right after the opening tag, so it becomes the first DLL in the list.
    // The copied DLL must already sit in the uninstaller's folder, or that entry names a missing
    // file.
    ReplaceInFile(std::u16string(kUninstallerFolder) + u"\\SetupCFG.xml", "<DLL_UNSETUP>",
                  "<DLL_UNSETUP><source_dll ID=\"Simplified_Chinese\">%Systembit%\\KVT30Setupzhcn.dll</source_dll>");
  }

  // A mutex that HoldRemoval creates, owned by the test thread; null when the test never held the
  // removal.
  HANDLE held_ = nullptr;
  bool released_ = false;
  // Handles of every process a test started, ended in TearDown.
  std::vector<HANDLE> processes_;
};

TEST_F(UninstallAppTest, RemoveAllEndsWithTheRestartQuestionAndTheSelfDeletingBatch) {
  Install({kPrinter0, kPrinter1});
  HANDLE uninstaller = Start();
  HWND frame = ListPageOf(uninstaller);
  ASSERT_NE(frame, nullptr);
  const auto list = automation::ReadControl(frame, kList);
  // Listed by the driver name's beginning: the other driver's printer too.
  EXPECT_EQ(list->cells, (std::vector<std::vector<std::u16string>>{
                             {kOtherPrinter, u"LPT1:"}, {kPrinter0, u"IPP_192.0.2.10_1"}, {kPrinter1, u"IPP_192.0.2.10_1"}}));
  // No row is chosen yet, so Remove one starts disabled.
  EXPECT_FALSE(automation::ReadControl(frame, kRemoveOne)->enabled);

  ASSERT_TRUE(automation::Click(frame, kRemoveAll));
  ASSERT_TRUE(Shows(frame, kDone));
  // Remove all ends at 100, the last value UninstallSteps reports on that road.
  EXPECT_EQ(automation::ReadControl(frame, kBar)->position, 100);
  ASSERT_TRUE(automation::Click(frame, kFinish));
  // The frame closed under the restart question and started the batch, which
  // waits for the program to end.
  ASSERT_TRUE(BatchRuns());
  const std::u16string batch = korla::machine::UserTempDir() + u"\\DelSelf.bat";
  const std::string program = korla::text::Utf16ToUtf8(Uninstaller());
  // The batch has the same text that SelfDeleteBatchText builds: it loops until the program's file
  // is gone, then deletes itself.
  EXPECT_EQ(ReadMachineFile(batch), ":pepeat \n del \"" + program + "\" \n if exist \"" + program + "\" goto pepeat \n del \"" +
                                        korla::text::Utf16ToUtf8(batch) + "\"");
  // IDCANCEL declines the restart, so the program still exits with 0 and no restart is asked of
  // the system.
  EXPECT_EQ(Answer(uninstaller, IDCANCEL), u"The computer must be restarted to finish the uninstall. Restart now?");
  EXPECT_EQ(ExitCode(uninstaller), 0u);
  // The folder was emptied but for the running program, which the batch
  // deletes once the process has ended; the emptied folder stays.
  EXPECT_TRUE(automation::WaitFor(
      [&] { return !std::filesystem::exists(machine_.Host(Uninstaller())) && !std::filesystem::exists(machine_.Host(batch)); },
      kRemovalTimeout));
  // Only the running setup.exe outlived the removal. Once the batch deleted it, the folder is left
  // empty but still there.
  EXPECT_TRUE(std::filesystem::is_empty(machine_.Host(kUninstallerFolder)));
}

// Remove all: a printer of the model on a WSD port goes by the system's
// printer-removal command first; one on another port by the spooler alone.
TEST_F(UninstallAppTest, RemoveAllRunsTheRemovalCommandForAPrinterOnAWsdPort) {
  const std::u16string wsdPrinter = u"KORLA QX-T7730N Series (WSD)";
  Install({kPrinter0});
  ASSERT_TRUE(korla::spooler::testing::AddFoundWsdPort(u"WSD-6f1c2b7e-0001"));
  AddPrinter(wsdPrinter, kModel, u"WSD-6f1c2b7e-0001");
  AddPrinter(kPrinter1, kModel, u"LPT1:");
  // The installed rundll32.exe writes its arguments, one per line, to C:\rundll32-arguments.txt;
  // the test reads that file after the removal.
  ASSERT_TRUE(korla::kernel::InstallProgram(RUNDLL32_STANDIN, u"C:\\Windows\\System32\\rundll32.exe"));
  HANDLE uninstaller = Start();
  ASSERT_NE(FinishedAfterRemoveAll(uninstaller), nullptr);
  // The file holds only the WSD printer's name. So the printer on LPT1 reached the spooler without
  // this command.
  EXPECT_EQ(ReadMachineFile(u"C:\\rundll32-arguments.txt"), "printui.dll,PrintUIEntry\n/dl\n/n\n" + korla::text::Utf16ToUtf8(wsdPrinter) + "\n");
}

TEST_F(UninstallAppTest, RemoveOneTakesTheChosenPrinterByItsWholeNameAndCannotBeClosedMeanwhile) {
  // The name holds a quote and a "/n". If the command line split it, the command would get two
  // printer names and remove "...0000" as well.
  const std::u16string chosen = u"KORLA QX-T7730N Series \" /n \"KORLA QX-T7730N Series 0000";
  Install({kPrinter0, chosen});
  HoldRemoval();
  HANDLE uninstaller = Start();
  HWND frame = ListPageOf(uninstaller);
  ASSERT_NE(frame, nullptr);
  KeepPicture(frame, "uninstall-list-enus.png");
  ASSERT_TRUE(automation::ChooseItems(frame, kList, {chosen}));
  EXPECT_TRUE(automation::ReadControl(frame, kRemoveOne)->enabled);
  ASSERT_TRUE(automation::Click(frame, kRemoveOne));
  ASSERT_TRUE(Shows(frame, kBar));
  ASSERT_TRUE(automation::WaitFor([&] { return std::filesystem::exists(machine_.Host(u"C:\\rundll32-arguments.txt")); }, kRemovalTimeout));
  // The whole chosen name comes back as the single argument after "/n". So the removal command got
  // exactly one printer.
  EXPECT_EQ(ReadMachineFile(u"C:\\rundll32-arguments.txt"), "printui.dll,PrintUIEntry\n/dl\n/n\n" + korla::text::Utf16ToUtf8(chosen) + "\n");
  // The step was posted to the page before the command started: once the
  // page's thread has handled what it was sent, the bar shows it.
  ASSERT_TRUE(automation::Settle(frame, kRemovalTimeout));
  // 5 is the first step that both roads report. The command is still held, so the bar cannot have
  // moved past it.
  EXPECT_EQ(automation::ReadControl(frame, kBar)->position, 5);
  KeepPicture(frame, "uninstall-progress-enus.png");
  // While removing: the close box is grey and a close request does nothing.
  EXPECT_FALSE(automation::ClickCloseBox(frame));
  ASSERT_TRUE(PostMessageW(frame, WM_CLOSE, 0, 0));
  ASSERT_TRUE(automation::Settle(frame, kRemovalTimeout));
  EXPECT_EQ(WaitForSingleObject(uninstaller, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  ReleaseRemoval();
  ASSERT_TRUE(Shows(frame, kDone));
  KeepPicture(frame, "uninstall-finished-enus.png");
  ASSERT_TRUE(automation::Click(frame, kFinish));
  EXPECT_EQ(ExitCode(uninstaller), 0u);
  const auto after = Take();
  EXPECT_FALSE(after.items.contains("printer " + korla::text::Utf16ToUtf8(chosen)));
  EXPECT_TRUE(after.items.contains("printer KORLA QX-T7730N Series 0000"));
  // The driver stays because printer "...0000" still uses it. With it stays the uninstaller's
  // SetupCFG.xml.
  EXPECT_TRUE(after.items.contains("driver KORLA QX-T7730N Series"));
  EXPECT_TRUE(Holds(after, "file c/Windows/System32/KORLA/KVT30/Uninstall/SetupCFG.xml "));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(korla::machine::UserTempDir() + u"\\DelSelf.bat")));
  // Remove one ends with no self-deleting batch and no restart.
  EXPECT_EQ(DebugLog().find("ExitWindowsEx"), std::string::npos);
}

TEST_F(UninstallAppTest, RemoveOneNeedsExactlyOneOfSeveralRowsChosen) {
  Install({kPrinter0});
  HANDLE uninstaller = Start();
  HWND frame = ListPageOf(uninstaller);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::ChooseItems(frame, kList, {kPrinter0}));
  EXPECT_TRUE(automation::ReadControl(frame, kRemoveOne)->enabled);
  // Ctrl+click on a second row disables it; on that row again, it enables it.
  ASSERT_TRUE(automation::ClickItem(frame, kList, kOtherPrinter, automation::kControl));
  EXPECT_FALSE(automation::ReadControl(frame, kRemoveOne)->enabled);
  ASSERT_TRUE(automation::ClickItem(frame, kList, kOtherPrinter, automation::kControl));
  EXPECT_TRUE(automation::ReadControl(frame, kRemoveOne)->enabled);
  const auto list = automation::ReadControl(frame, kList);
  // The point lies 20 pixels inside the list's left edge and 8 above its bottom, below this list's
  // rows. The click clears the choice.
  ASSERT_TRUE(automation::ClickAt(frame, POINT{list->rect.left + 20, list->rect.bottom - 8}));
  EXPECT_FALSE(automation::ReadControl(frame, kRemoveOne)->enabled) << "a click on no row";
  ASSERT_TRUE(automation::Click(frame, kExit));
  // IDOK confirms the quit, and the program exits with 0.
  EXPECT_EQ(Answer(uninstaller, IDOK), u"Are you sure you want to quit the uninstall wizard?");
  EXPECT_EQ(ExitCode(uninstaller), 0u);
}

TEST_F(UninstallAppTest, StartedFromItsUninstallEntryTheRestartIsAskedForOnlyWhenTheUserSaysSo) {
  Install({kPrinter0});
  HANDLE uninstaller = StartFromUninstallEntry(kModel);
  ASSERT_NE(uninstaller, nullptr);
  processes_.push_back(uninstaller);
  HWND frame = FinishedAfterRemoveAll(uninstaller);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::Click(frame, kFinish));
  // Unlike the Remove all test, this one answers IDOK to the restart question, so the debug log
  // records ExitWindowsEx.
  Answer(uninstaller, IDOK);
  EXPECT_EQ(ExitCode(uninstaller), 0u);
  EXPECT_NE(DebugLog().find("ExitWindowsEx"), std::string::npos);
}

TEST_F(UninstallAppTest, TheWindowMenusCloseAfterRemoveAllLeavesTheProgram) {
  Install({kPrinter0});
  HANDLE uninstaller = Start();
  HWND frame = FinishedAfterRemoveAll(uninstaller);
  ASSERT_NE(frame, nullptr);
  // Closing through the window's close box on the finished page ends the program without the
  // batch, so setup.exe stays on disk.
  ASSERT_TRUE(automation::ClickCloseBox(frame));
  EXPECT_EQ(ExitCode(uninstaller), 0u);
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(korla::machine::UserTempDir() + u"\\DelSelf.bat")));
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(Uninstaller())));
}

TEST_F(UninstallAppTest, RefusalsKeepTheListAndRemoveNothing) {
  Install({kPrinter0, kPrinter1});
  const auto installed = Take();
  // A job for a printer nobody answers stays queued.
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter1), &printer, nullptr));
  std::u16string document = u"Queued", datatype = u"RAW";
  DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
  // The job is queued. Its WritePrinter result is not checked; only StartDocPrinter and
  // EndDocPrinter must succeed.
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  DWORD written = 0;
  char bytes[] = "job";
  WritePrinter(printer, bytes, 3, &written);
  ASSERT_TRUE(EndDocPrinter(printer));
  ClosePrinter(printer);

  HANDLE uninstaller = Start();
  HWND frame = ListPageOf(uninstaller);
  ASSERT_NE(frame, nullptr);
  const std::u16string busy = u"The printer is printing. Let the printing finish before you uninstall the driver.";
  ASSERT_TRUE(automation::Click(frame, kRemoveAll));
  // Remove all and Remove one both refuse with the same busy message while the job waits.
  EXPECT_EQ(Answer(uninstaller, IDOK), busy);
  ASSERT_TRUE(automation::ChooseItems(frame, kList, {kPrinter1}));
  ASSERT_TRUE(automation::Click(frame, kRemoveOne));
  EXPECT_EQ(Answer(uninstaller, IDOK), busy);
  // Closing asks; Cancel keeps the uninstaller.
  ASSERT_TRUE(automation::ClickCloseBox(frame));
  // Cancel keeps the program on its list page. The second close, answered with IDOK, ends it with
  // exit code 0.
  EXPECT_EQ(Answer(uninstaller, IDCANCEL), u"Are you sure you want to quit the uninstall wizard?");
  ASSERT_TRUE(automation::Settle(frame, kRemovalTimeout));
  EXPECT_EQ(WaitForSingleObject(uninstaller, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(automation::ClickCloseBox(frame));
  Answer(uninstaller, IDOK);
  EXPECT_EQ(ExitCode(uninstaller), 0u);
  // Neither refusal removed anything: no item of the installed state is lost.
  EXPECT_EQ(Lost(installed, Take()), Items{});
}

// Scanning holds the scan mutex; the push-scan program is found by its file name.
TEST_F(UninstallAppTest, TheScanProgramInUseRefusesOnAMultifunctionModel) {
  constexpr char16_t kPushProgram[] = u"C:\\Program Files\\KORLA\\KVT30\\ScanTool\\KVT30PushTool.exe";
  const std::u16string config = std::u16string(kUninstallerFolder) + u"\\SetupCFG.xml";
  Install({kPrinter0});
  // These three edits make the model a multifunction one, name its scan mutex, and give the
  // push-scan program's path under the product folder.
  ReplaceInFile(config, "<Type>0</Type>", "<Type>1</Type>");
  ReplaceInFile(config, "<uidat>", "<TwainMutex>KORLA Scan Busy</TwainMutex><uidat>");
  ReplaceInFile(config, "<pushexe></pushexe>", "<pushexe>\\ScanTool\\KVT30PushTool.exe</pushexe>");
  enum class Busy { kMutex, kPushProgram };
  for (Busy busy : {Busy::kMutex, Busy::kPushProgram}) {
    SCOPED_TRACE(busy == Busy::kMutex ? "scan mutex held" : "push-scan program running");
    HANDLE scanning = nullptr;
    if (busy == Busy::kMutex) {
      // The mutex is created owned, so it stands for a scan in progress; its handle is closed at
      // the end of this pass.
      scanning = CreateMutexW(nullptr, TRUE, u"KORLA Scan Busy");
      ASSERT_NE(scanning, nullptr);
    } else {
      ASSERT_TRUE(korla::kernel::InstallProgram(korla::testing::kTestChild, kPushProgram));
      HANDLE program = korla::testing::StartProgram(u"\"" + std::u16string(kPushProgram) + u"\" sleep");
      ASSERT_NE(program, nullptr);
      // The push-scan program keeps running after its pass; TearDown ends it.
      processes_.push_back(program);
    }

    HANDLE uninstaller = Start();
    HWND frame = ListPageOf(uninstaller);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(automation::Click(frame, kRemoveAll));
    // Either way of being busy gives the same refusal, and the list page stays up.
    EXPECT_EQ(Answer(uninstaller, IDOK), u"The printer is currently in use and can't be uninstalled.");
    ASSERT_TRUE(Shows(frame, kList));
    ASSERT_TRUE(automation::ClickCloseBox(frame));
    Answer(uninstaller, IDOK);
    EXPECT_EQ(ExitCode(uninstaller), 0u);
    if (scanning) CloseHandle(scanning);
  }
}

TEST_F(UninstallAppTest, ANonAdministratorIsToldAndNothingIsRemoved) {
  Install({kPrinter0});
  korla::machine::Facts facts = korla::machine::GetFacts();
  // Clearing `administrator` before Start means the uninstaller refuses at once with its rights
  // message. Nothing is removed.
  facts.administrator = false;
  machine_.SetFacts(facts);
  const auto installed = Take();
  HANDLE uninstaller = Start();
  EXPECT_EQ(Answer(uninstaller, IDOK), u"Your rights are too low. Run the uninstall as an administrator.");
  EXPECT_EQ(ExitCode(uninstaller), 0u);
  EXPECT_EQ(Lost(installed, Take()), Items{});
}

TEST_F(UninstallAppTest, AnUninstallThreadThatCannotStartLeavesTheListToClose) {
  Install({kPrinter0});
  const auto installed = Take();
  ::setenv("KORLA_FAIL_THREADS", "0", 1);
  HANDLE uninstaller = Start();
  ::unsetenv("KORLA_FAIL_THREADS");
  HWND frame = ListPageOf(uninstaller);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::Click(frame, kRemoveAll));
  // The removal thread never started: the frame still shows Remove all, and the progress bar stays
  // hidden.
  ASSERT_TRUE(Shows(frame, kRemoveAll));
  EXPECT_FALSE(automation::ReadControl(frame, kBar)->visible);
  ASSERT_TRUE(automation::ClickCloseBox(frame));
  EXPECT_EQ(Answer(uninstaller, IDOK), u"Are you sure you want to quit the uninstall wizard?");
  EXPECT_EQ(ExitCode(uninstaller), 0u);
  // Nothing of the installation is lost.
  EXPECT_EQ(Lost(installed, Take()), Items{});
}

TEST_F(UninstallAppTest, ThePagesInSimplifiedChinese) {
  Install({kPrinter0, kPrinter1});
  UseSimplifiedChinese();
  // The removal is held, so the progress page can be captured in Chinese before the removal ends.
  HoldRemoval();
  HANDLE uninstaller = Start();
  HWND frame = ListPageOf(uninstaller);
  ASSERT_NE(frame, nullptr);
  KeepPicture(frame, "uninstall-list-zhcn.png");
  ASSERT_TRUE(automation::ChooseItems(frame, kList, {kPrinter1}));
  ASSERT_TRUE(automation::Click(frame, kRemoveOne));
  ASSERT_TRUE(automation::WaitFor([&] { return std::filesystem::exists(machine_.Host(u"C:\\rundll32-arguments.txt")); }, kRemovalTimeout));
  KeepPicture(frame, "uninstall-progress-zhcn.png");
  ReleaseRemoval();
  ASSERT_TRUE(Shows(frame, kDone));
  KeepPicture(frame, "uninstall-finished-zhcn.png");
  ASSERT_TRUE(automation::Click(frame, kFinish));
  EXPECT_EQ(ExitCode(uninstaller), 0u);
}

}  // namespace
}  // namespace setup::testing
