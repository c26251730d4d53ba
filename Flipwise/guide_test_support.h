// For the guide's tests: the program installed in the driver directory's
// "3" folder with its language modules, started as a real process of the
// test's machine and driven through the automation interface.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/win32.h"

namespace flipwise::testing {

inline constexpr char16_t kDriverName[] = u"KORLA QX-T7730N Series";
inline constexpr char16_t kGuideFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// Writes `Language` under HKLM\SOFTWARE\<driver name>.
void SetLanguage(const std::u16string& language, const std::u16string& driverName = kDriverName);

// Lays out Flipwise.exe and its language modules from the package in the
// guide's folder, with the Hebrew module the package does not ship.
void InstallGuide();

// A guide process started with the command line `"<folder>\Flipwise.exe" <arguments>`.
class GuideProcess {
 public:
  explicit GuideProcess(const std::u16string& arguments);
  ~GuideProcess();
  GuideProcess(const GuideProcess&) = delete;
  GuideProcess& operator=(const GuideProcess&) = delete;

  bool started() const { return info_.hProcess != nullptr; }
  // Its exit code once it has ended, or -1 when it did not end in time.
  int WaitForEnd();

 private:
  PROCESS_INFORMATION info_{};
};

// The visible guide window (class "Flipwise"), or nullptr when none came.
HWND WaitForGuide();
// Every top-level window of class "Flipwise", shown or not.
std::vector<korla::automation::Window> GuideWindows();
// Facts of a machine whose clock is too slow for the guide's one-second frame
// timer ever to fire in a test: its frames change only on the ticks the test
// posts (AdvanceFrames), so what a picture shows does not depend on how busy
// the host is.
korla::machine::Facts FramesOnPostedTicks();
// Repaints the guide, as taking its picture does: frame 1 is painted and the
// frames start over, so the next one set on the picture control is frame 2.
bool RestartFrames(HWND guide, const std::filesystem::path& folder);
// Waits for the picture control's image to change from `shown`; the new one.
HANDLE WaitForNextFrame(HWND guide, HANDLE shown);
// Ticks the guide's frame timer `count` times, each tick once the frame before
// it is on the picture control; whether each set a new frame.
bool AdvanceFrames(HWND guide, int count);
// Ids of the machine's running Flipwise.exe processes.
std::vector<DWORD> GuideProcesses();
// Waits until the guide's process has ended (it need not be this process's child).
bool WaitForProcessEnd(DWORD processId);

}  // namespace flipwise::testing
