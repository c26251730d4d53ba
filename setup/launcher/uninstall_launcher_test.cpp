// The uninstaller's launcher started as the Uninstall entry and shortcut start it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"
#include "platform/win32.h"

using namespace korla;

namespace {

constexpr char16_t kFolder[] = u"C:\\Windows\\System32\\KORLA Series\\Uninstall";

// Reads a whole host file as text. A file that cannot be opened gives an empty string, so a
// missing note fails the comparison instead of stopping the test run.
std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class UninstallLauncherTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override { ASSERT_TRUE(kernel::InstallProgram(UNINSTALL_LAUNCHER, launcher_)); }

  // Runs the launcher shown as `show` says, to its end; its exit code.
  DWORD RunLauncher(WORD show) {
    // Only the quoted path, with no arguments, as the Uninstall entry and shortcut start it.
    std::u16string line = u"\"" + launcher_ + u"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTF_USESHOWWINDOW makes wShowWindow count, so the startup info the launcher reads and
    // passes on carries the show value to setup.exe.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    PROCESS_INFORMATION info{};
    // 999 marks a launcher that could not be started, or whose exit code could not be read.
    if (!CreateProcessW(launcher_.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 999;
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 999;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code;
  }

  std::u16string launcher_ = std::u16string(kFolder) + u"\\KVT30Uninst.exe";
};

TEST_F(UninstallLauncherTest, StartsTheSetupBesideItInUninstallModeInItsFolder) {
  ASSERT_TRUE(kernel::InstallProgram(LAUNCHED_SETUP_STANDIN, std::u16string(kFolder) + u"\\setup.exe"));
  EXPECT_EQ(RunLauncher(SW_SHOWMINNOACTIVE), 0u);
  const auto note = machine_.Host(u"C:\\launched.txt");
  for (int i = 0; i < 30000 && !std::filesystem::exists(note); ++i) clock::SleepMs(1);
  EXPECT_EQ(ReadHostFile(note), "\"C:\\Windows\\System32\\KORLA Series\\Uninstall\\setup.exe\" -uninstall\n"
                                "C:\\Windows\\System32\\KORLA Series\\Uninstall\n7\n");
}

TEST_F(UninstallLauncherTest, WithoutSetupBesideItTellsTheDebuggerAndFails) {
  // No setup.exe is installed beside the launcher here, so its CreateProcessW fails.
  EXPECT_EQ(RunLauncher(SW_SHOWNORMAL), 1u);
  EXPECT_NE(ReadHostFile(machine::DebugLogPath()).find("KVT30Uninst: C:\\Windows\\System32\\KORLA Series\\Uninstall\\setup.exe could not be started"),
            std::string::npos);
}

}  // namespace
