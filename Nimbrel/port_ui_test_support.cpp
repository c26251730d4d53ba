/*
 * Helpers for end-to-end tests of the port UI. They lay Nimbrel.dll and its two language modules
 * out from the build package into the machine's System32. They start the separate caller program
 * with a command, a port name and, optionally, the dead-owner flag. The result is then observed
 * through the debug log, saved pictures and the visible windows.
 */
#include "Nimbrel/port_ui_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/testing/package_layout.h"
#include "platform/testing/spawn.h"
#include "platform/user/automation.h"

namespace nimbrel::testing {

namespace automation = korla::automation;

bool InstallModule(const char* file) {
  return korla::testing::LayOutFromPackage(u"C:\\Windows\\System32", {std::string("Driver/") + file});
}

bool InstallNimbrel() {
  // Stops at the first module that fails to lay out, so no later module is installed after a
  // failure.
  for (const char* file : {"Nimbrel.dll", "KVT30pmenus.dll", "KVT30pmzhcn.dll"})
    if (!InstallModule(file)) return false;
  return true;
}

std::vector<std::string> PortUiCommand(const char* command, const std::string& name, bool deadOwner) {
  std::vector<std::string> argv = {PORT_UI_CALLER, command, name};
  if (deadOwner) argv.push_back("dead-owner");
  return argv;
}

int CallPortUi(const char* command, const std::string& name, bool deadOwner) {
  const int pid = korla::testing::Spawn(PortUiCommand(command, name, deadOwner));
  // A pid of zero or less records a test failure but is still returned, so the test carries on.
  EXPECT_GT(pid, 0);
  return pid;
}

std::string PortUiLog(const std::string& prefix) {
  std::ifstream log(korla::machine::DebugLogPath());
  std::string line, last;
  // Scans the whole log so the last matching line wins; a log that cannot be opened, or has no
  // match, leaves the result empty.
  while (std::getline(log, line))
    if (line.starts_with("port ui: " + prefix)) last = line;
  return last;
}

void SavePicture(HWND window, const char* name) {
  const auto dir = std::filesystem::path(KORLA_PICTURE_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(automation::SavePicture(window, dir / name)) << name;
}

HWND WaitForMessageBox(std::u16string_view text) {
  HWND found = nullptr;
  automation::WaitFor([&] {
    for (const auto& window : automation::ListWindows()) {
      if (!window.visible) continue;
      const auto box = automation::ReadMessageBox(window.handle);
      // Each poll checks every visible box; when several match, the last one listed is the one
      // returned.
      if (box && box->text == text) found = window.handle;
    }
    // True ends the wait; if the timeout passes first, found stays nullptr.
    return found != nullptr;
  }, kWindowTimeout);
  return found;
}

std::u16string TextOf(HWND window, int id) {
  const auto control = automation::ReadControl(window, id);
  // A missing control reads as empty text, the same as an empty control.
  return control ? control->text : u"";
}

}  // namespace nimbrel::testing
