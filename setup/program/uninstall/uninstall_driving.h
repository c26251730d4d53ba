// Tests' side of the uninstaller's window: its frame, controls and message
// boxes as a person finds and answers them, for the uninstaller started by a
// test or through the machine's Uninstall entry.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "platform/win32.h"
#include "setup/operations/system_operations.h"

namespace setup::testing {

inline constexpr char16_t kUninstallFrameClass[] = u"K7DUNE SFP WNDCLASS_UNI";
// Machine milliseconds a test waits for the uninstaller to start, show a
// window or finish a removal: generous, so that a loaded machine never runs
// into it; reaching it is a failure.
inline constexpr DWORD kRemovalTimeout = 600000;
inline constexpr int kRemoveAll = IDOK, kExit = IDCANCEL, kRemoveOne = 1051, kPrinterList = 1052, kRemovalBar = 1027,
                     kFinish = IDOK, kDone = 1048;

// Waits until the process (any process when null) shows a top-level window
// of this class; nullptr once it has ended without one.
inline HWND VisibleWindow(HANDLE process, LPCWSTR className) {
  const auto window = korla::automation::testing::WindowOfProcess(process, className, kRemovalTimeout);
  return window ? window->handle : nullptr;
}

// Waits, as long as a whole removal may take, until the control shows.
inline bool Shows(HWND frame, int id) {
  return korla::automation::WaitFor(
      [&] {
        const auto control = korla::automation::ReadControl(frame, id);
        return control && control->visible;
      },
      kRemovalTimeout);
}

// The text of the message box the process shows, answered with `answer`.
inline std::u16string AnswerBox(HANDLE process, int answer) {
  HWND box = VisibleWindow(process, u"#32770");
  const auto content = box ? korla::automation::ReadMessageBox(box) : std::nullopt;
  if (!content) return u"<no message box>";
  EXPECT_TRUE(korla::automation::AnswerMessageBox(box, answer));
  return content->text;
}

// Runs korla-machine of KORLA_BIN_DIR with `command`, which starts the
// uninstaller; its process once its frame shows, to be closed by the caller.
inline HANDLE StartThroughMachine(const std::vector<std::string>& command) {
  std::vector<std::string> line{KORLA_BIN_DIR "/korla-machine"};
  line.insert(line.end(), command.begin(), command.end());
  const auto ran = korla::testing::Run(line);
  EXPECT_EQ(ran.exitCode, 0) << ran.out << ran.err;
  HWND frame = VisibleWindow(nullptr, kUninstallFrameClass);
  DWORD pid = 0;
  if (!frame || !GetWindowThreadProcessId(frame, &pid)) return nullptr;
  return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
}

// Runs an Uninstall entry of the machine as the control panel does.
inline HANDLE StartFromUninstallEntry(std::u16string_view entry) {
  return StartThroughMachine({"uninstall", korla::text::Utf16ToUtf8(entry)});
}

// Opens a shortcut of the machine as a click on it in the Start menu does.
inline HANDLE StartFromShortcut(std::u16string_view link) {
  return StartThroughMachine({"open-link", korla::text::Utf16ToUtf8(link)});
}

// Waits until the machine's command processor runs: a batch file was
// written whole and started.
inline bool BatchRuns() {
  return korla::automation::WaitFor([] { return ::IsProcessRunning(u"cmd.exe") == 0; }, kRemovalTimeout);
}

// The uninstaller's frame once it shows the list page and has settled.
inline HWND ListPageOf(HANDLE uninstaller) {
  if (!uninstaller) return nullptr;
  HWND frame = VisibleWindow(uninstaller, kUninstallFrameClass);
  return frame && Shows(frame, kPrinterList) && korla::automation::Settle(frame, kRemovalTimeout) ? frame : nullptr;
}

// The bar's positions as the progress page was told them, from the debug log.
inline std::vector<int> ProgressShown() {
  std::ifstream in(korla::machine::DebugLogPath());
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), marker = "uninstall progress ";
  std::vector<int> shown;
  for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
    shown.push_back(std::stoi(log.substr(at + marker.size())));
  return shown;
}

// Remove all on the list page, Finish, and the restart question answered
// with `answer`; the bar's positions as the page was told them.
inline std::vector<int> RemoveAllToTheEnd(HWND frame, HANDLE uninstaller, int answer) {
  std::filesystem::remove(korla::machine::DebugLogPath());
  EXPECT_TRUE(korla::automation::Click(frame, kRemoveAll));
  EXPECT_TRUE(Shows(frame, kDone));
  EXPECT_TRUE(korla::automation::Click(frame, kFinish));
  EXPECT_TRUE(BatchRuns());
  EXPECT_EQ(AnswerBox(uninstaller, answer), u"The computer must be restarted to finish the uninstall. Restart now?");
  EXPECT_EQ(WaitForSingleObject(uninstaller, kRemovalTimeout), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(uninstaller, &code);
  EXPECT_EQ(code, 0u);
  return ProgressShown();
}

// Waits until the batch has deleted the uninstaller and itself and ended.
inline bool BatchDone(const korla::testing::TempMachine& machine) {
  const auto program = machine.Host(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe");
  const auto batch = machine.Host(korla::machine::UserTempDir() + u"\\DelSelf.bat");
  return korla::automation::WaitFor(
      [&] {
        return !std::filesystem::exists(program) && !std::filesystem::exists(batch) && ::IsProcessRunning(u"cmd.exe") != 0;
      },
      kRemovalTimeout);
}

}  // namespace setup::testing
