// Tests with a monitor program as a real process of a test machine: started
// by the status source as Wardlet.exe of the program folder, with the
// recording pop-up stand-in and the English language module beside it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/icon.h"
#include "platform/shell/notify_icon.h"
#include "platform/testing/temp_machine.h"
#include "platform/win32.h"
#include "tools/status-source/status_source.h"

namespace korla::wardlet::testing {

// Machine milliseconds to wait for the monitor to react.
inline constexpr DWORD kPatience = 30000;

// A file of the program folder.
std::u16string InFolder(std::u16string_view file);
// The stand-in pop-ups' log, a line per event ("start NAME", "NAME 1030 0"...).
std::vector<std::string> PopupLog();
// Waits until the log has `count` lines equal to `line`.
bool WaitForLog(const std::string& line, long count = 1);
// The pixels of an icon of the English language module.
gdi::IconPixels IconOfLanguageModule(UINT id);

class MonitorProcessTest : public korla::testing::MachineTest {
 protected:
  // Lays out the package's monitor and its language modules, the build output
  // `program` in the monitor's place when one is given, and starts it.
  void StartMonitor(const char* program = nullptr);
  // Ends a monitor still running through its tray menu's Exit command and
  // closes the pop-ups left open.
  void TearDown() override;

  // The monitor's window, once it is there.
  HWND Monitor();
  // The monitor's icon in the tray, when shown.
  std::optional<shell::TrayIcon> OurIcon();
  // A key of Wardlet.dat, "<absent>" when missing.
  std::u16string Value(LPCWSTR section, LPCWSTR key);
  bool WaitForValue(LPCWSTR section, LPCWSTR key, std::u16string_view value);

  WCHAR dataFile_[MAX_PATH] = {};
  // The monitor window's title in the language it runs in.
  std::u16string title_ = u"Status Monitor";
  std::unique_ptr<status_source::StatusSource> source_;
};

}  // namespace korla::wardlet::testing
