/*
 * Helpers for tests that run the monitor as a process of a test machine. StartMonitor lays the
 * package out in a fixed folder, installs the given programs, fills dataFile_ and starts the
 * monitor through the status source. Monitor, OurIcon and TearDown all use that source, so
 * StartMonitor must have succeeded first. The pop-up log and the data file are read afresh on each
 * poll.
 */
#include "SM/Wardlet/monitor_test_support.h"

#include <algorithm>
#include <fstream>

#include "SM/common/data_file.h"
#include "SM/common/status_messages.h"
#include "platform/kernel/process.h"
#include "platform/testing/machine_processes.h"
#include "platform/testing/package_layout.h"
#include "platform/user/automation.h"

namespace korla::wardlet::testing {

namespace {

constexpr char16_t kFolder[] = u"C:\\Program Files\\KORLA\\KVT30";

}  // namespace

std::u16string InFolder(std::u16string_view file) { return std::u16string(kFolder) + u"\\" + std::u16string(file); }

std::vector<std::string> PopupLog() {
  std::vector<std::string> lines;
  std::ifstream in(machine::MapPath(u"C:\\wardview-log.txt").value_or(""));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WaitForLog(const std::string& line, long count) {
  // Counts lines equal to the given one, re-reading the whole log on every poll until kPatience
  // runs out.
  return automation::WaitFor([&] { return std::ranges::count(PopupLog(), line) >= count; }, kPatience);
}

gdi::IconPixels IconOfLanguageModule(UINT id) {
  HMODULE language = LoadLibraryW(InFolder(u"Wardletenus.dll").c_str());
  HICON icon = static_cast<HICON>(LoadImageW(language, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  auto pixels = gdi::PixelsOfIcon(icon);
  DestroyIcon(icon);
  FreeLibrary(language);
  // An empty IconPixels is returned when the icon cannot be read.
  return pixels.value_or(gdi::IconPixels{});
}

void MonitorProcessTest::StartMonitor(const char* program) {
  ASSERT_TRUE(korla::testing::LayOutFromPackage(kFolder, {"Driver/Wardlet.exe", "Driver/Wardletenus.dll", "Driver/Wardletzhcn.dll"}));
  if (program) {
    // Installed after the layout, so the given program replaces the packaged Wardlet.exe.
    ASSERT_TRUE(kernel::InstallProgram(program, InFolder(u"Wardlet.exe")));
  }
  ASSERT_TRUE(kernel::InstallProgram(WARDVIEW_STAND_IN, InFolder(u"Wardview.exe")));
  // Fills dataFile_, which Value and WaitForValue read.
  ASSERT_TRUE(sm::BuildDataFilePath(dataFile_, false));
  source_ = status_source::StatusSource::Start(InFolder(u"Wardlet.exe"));
  ASSERT_TRUE(source_);
}

void MonitorProcessTest::TearDown() {
  // WaitForExit(0) only polls, so the command is posted only to a monitor still running.
  if (source_ && !source_->WaitForExit(0)) {
    PostMessageW(Monitor(), WM_COMMAND, 32774, 0);
    EXPECT_TRUE(source_->WaitForExit(kPatience));
  }
  // The pop-ups the monitor started, shown or still starting, and a monitor that would not exit.
  korla::testing::EndProgramsNamed(sm::kPopupProgram);
  korla::testing::EndProgramsNamed(u"Wardlet.exe");
}

HWND MonitorProcessTest::Monitor() {
  HWND found = nullptr;
  automation::WaitFor(
      [&] {
        // Keeps the last window of the monitor's process whose text equals title_. The result is
        // nullptr if none appears within kPatience.
        for (const auto& window : automation::ListWindows())
          if (window.processId == source_->processId() && window.text == title_) found = window.handle;
        return found != nullptr;
      },
      kPatience);
  return found;
}

std::optional<shell::TrayIcon> MonitorProcessTest::OurIcon() {
  for (const auto& icon : shell::TrayIcons()) {
    DWORD process = 0;
    GetWindowThreadProcessId(icon.window, &process);
    // The icon id and the owning process together pick this monitor's icon among the tray's icons.
    if (icon.id == 129 && process == source_->processId()) return icon;
  }
  return std::nullopt;
}

std::u16string MonitorProcessTest::Value(LPCWSTR section, LPCWSTR key) {
  WCHAR text[512] = {};
  // The "<absent>" default tells a missing key from an empty one, and values are cut to 511
  // characters.
  GetPrivateProfileStringW(section, key, u"<absent>", text, 512, dataFile_);
  return text;
}

bool MonitorProcessTest::WaitForValue(LPCWSTR section, LPCWSTR key, std::u16string_view value) {
  return automation::WaitFor([&] { return Value(section, key) == value; }, kPatience);
}

}  // namespace korla::wardlet::testing
