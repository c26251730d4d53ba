// The uninstaller as a person meets it: started from its installed folder,
// its printer list, Remove one and Remove all, the progress and finished
// pages, the restart question, its refusals and the batch that deletes it.
#include <gtest/gtest.h>

#include "platform/kernel/process.h"
#include "platform/user/automation.h"
#include "platform/user/picture_test_support.h"
#include "setup/program/uninstall_fixture.h"

namespace setup::testing {
namespace {

namespace automation = korla::automation;

// Two printers of the model, whose names add a number to kModel.
constexpr char16_t kPrinter0[] = u"KORLA QX-T7730N Series 0000";
constexpr char16_t kPrinter1[] = u"KORLA QX-T7730N Series 0001";
constexpr char16_t kFrameClass[] = u"K7DUNE SFP WNDCLASS_UNI";
// Ten minutes in milliseconds, the longest that Shows waits for a removal.
constexpr DWORD kRemovalTimeout = 600000;
// kRemoveAll and kFinish share IDOK: the same id is used by a button on each of two pages.
constexpr int kRemoveAll = IDOK, kExit = IDCANCEL, kRemoveOne = 1051, kList = 1052, kBar = 1027, kFinish = IDOK, kDone = 1048;

class UninstallAppTest : public UninstallFixture {
 protected:
  void SetUp() override {
    UninstallFixture::SetUp();
    korla::machine::Facts facts = korla::machine::GetFacts();
    // Starts from the current facts, so only the time scale changes, raised from the base
    // fixture's 0.01.
    facts.timeScale = 0.05;
    machine_.SetFacts(facts);
  }
  void TearDown() override {
    // The event is set before any process is ended, so that a held removal is let go.
    if (held_) {
      SetEvent(held_);
      CloseHandle(held_);
    }
    // Every process that was started is ended, even one that has already exited, so that none
    // outlives the test.
    for (HANDLE process : processes_) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
  }
  static std::u16string Uninstaller() { return std::u16string(kUninstallerFolder) + u"\\setup.exe"; }
  // The removal command waits until ReleaseRemoval: the progress page stays up.
  void HoldRemoval() {
    ASSERT_TRUE(korla::kernel::InstallProgram(RUNDLL32_STANDIN, u"C:\\Windows\\System32\\rundll32.exe"));
    // A manual-reset event, created unset, so the removal waits until ReleaseRemoval.
    held_ = CreateEventW(nullptr, TRUE, FALSE, u"Local\\KorlaRemovalHeld");
  }
  void ReleaseRemoval() { SetEvent(held_); }
  HANDLE Start() {
    std::u16string line = u"\"" + Uninstaller() + u"\" -uninstall";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Returns null on failure; processes_ keeps the handle for TearDown.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return nullptr;
    CloseHandle(info.hThread);
    processes_.push_back(info.hProcess);
    return info.hProcess;
  }
  static HWND WindowOf(HANDLE process, LPCWSTR className) {
    HWND found = nullptr;
    // When several windows match, the last one listed is kept.
    automation::WaitFor([&] {
      for (const auto& w : automation::ListWindows())
        if (w.processId == GetProcessId(process) && w.visible && w.className == className) found = w.handle;
      return found != nullptr;
    });
    return found;
  }
  // Waits, as long as a whole removal may take, until the control shows.
  static bool Shows(HWND frame, int id) {
    return automation::WaitFor(
        [&] {
          const auto control = automation::ReadControl(frame, id);
          return control && control->visible;
        },
        kRemovalTimeout);
  }
  // The text of the message box the process shows, answered with `answer`.
  static std::u16string Answer(HANDLE process, int answer) {
    // Message boxes use the standard dialog class "#32770".
    HWND box = WindowOf(process, u"#32770");
    const auto content = box ? automation::ReadMessageBox(box) : std::nullopt;
    // A fixed text lets EXPECT_EQ show a readable mismatch when no box appears.
    if (!content) return u"<no message box>";
    EXPECT_TRUE(automation::AnswerMessageBox(box, answer));
    return content->text;
  }
  static DWORD ExitCode(HANDLE process) {
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    // STILL_ACTIVE is kept if GetExitCodeProcess fails.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
  }
  static void KeepPicture(HWND window, const char* name) {
    const auto dir = std::filesystem::path(KORLA_PICTURE_DIR);
    std::filesystem::create_directories(dir);
    // The window must settle before it is compared with the kept picture.
    EXPECT_TRUE(automation::Settle(window));
    EXPECT_TRUE(korla::user::testing::LooksAsExpected(window, dir, name));
  }
  std::string ReadMachineFile(std::u16string_view path) {
    std::ifstream in(machine_.Host(path), std::ios::binary);
    // A missing file reads as an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  HANDLE held_ = nullptr;
  std::vector<HANDLE> processes_;
};

TEST_F(UninstallAppTest, RemoveAllEndsWithTheRestartQuestionAndTheSelfDeletingBatch) {
  Install({kPrinter0, kPrinter1});
  HANDLE uninstaller = Start();
  HWND frame = WindowOf(uninstaller, kFrameClass);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(Shows(frame, kList));
  const auto list = automation::ReadControl(frame, kList);
  // Listed by the driver name's beginning: the other driver's printer too.
  EXPECT_EQ(list->cells, (std::vector<std::vector<std::u16string>>{
                             {kOtherPrinter, u"LPT1:"}, {kPrinter0, u"IPP_192.0.2.10_1"}, {kPrinter1, u"IPP_192.0.2.10_1"}}));
  // With no row chosen, Remove one starts out disabled.
  EXPECT_FALSE(automation::ReadControl(frame, kRemoveOne)->enabled);

  ASSERT_TRUE(automation::Click(frame, kRemoveAll));
  ASSERT_TRUE(Shows(frame, kDone));
  EXPECT_EQ(automation::ReadControl(frame, kBar)->position, 100);
  ASSERT_TRUE(automation::Click(frame, kFinish));
  // IDCANCEL declines the restart, and the uninstaller still exits with 0.
  EXPECT_EQ(Answer(uninstaller, IDCANCEL), u"The computer must be restarted to finish the uninstall. Restart now?");
  EXPECT_EQ(ExitCode(uninstaller), 0u);

  const std::u16string batch = korla::machine::UserTempDir() + u"\\DelSelf.bat";
  const std::string program = korla::text::Utf16ToUtf8(Uninstaller());
  // The format that SelfDeleteBatchText produces, with the program's path quoted twice and then
  // the batch's own path.
  EXPECT_EQ(ReadMachineFile(batch), ":pepeat \n del \"" + program + "\" \n if exist \"" + program + "\" goto pepeat \n del \"" +
                                        korla::text::Utf16ToUtf8(batch) + "\"");
  // The folder is gone but for the running program, which the batch deletes.
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(Uninstaller())));
  EXPECT_FALSE(std::filesystem::exists(machine_.Host(std::u16string(kUninstallerFolder) + u"\\SetupCFG.xml")));
}

}  // namespace
}  // namespace setup::testing
