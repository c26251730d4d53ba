// HtmlHelpW, called as the programs call it: bound statically, or found in
// hhctrl.ocx at run time. The calls are read back from the debug log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/shell/html_help.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/window.h"

namespace {

using HtmlHelpTest = korla::testing::MachineTest;

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  std::ifstream log(korla::machine::DebugLogPath());
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

int WindowsOfThisProcess() {
  int count = 0;
  EnumWindows(
      [](HWND window, LPARAM param) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) ++*reinterpret_cast<int*>(param);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

TEST_F(HtmlHelpTest, CallsAreRecordedAndOpenNothing) {
  const char16_t* help = u"C:\\Help\\printer.chm";
  EXPECT_EQ(HtmlHelpW(nullptr, help, HH_HELP_CONTEXT, 511), nullptr);

  HMODULE library = LoadLibraryW(u"hhctrl.ocx");
  ASSERT_NE(library, nullptr);
  auto htmlHelp = reinterpret_cast<decltype(&HtmlHelpW)>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW")));
  ASSERT_NE(htmlHelp, nullptr);
  EXPECT_EQ(htmlHelp(nullptr, help, HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(u"watermarks.htm")), nullptr);
  DWORD cookie = 0;
  htmlHelp(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&cookie));
  EXPECT_NE(cookie, 0u);
  htmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
  FreeLibrary(library);

  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "HtmlHelp HH_HELP_CONTEXT C:\\Help\\printer.chm 511",
                            "HtmlHelp HH_DISPLAY_TOPIC C:\\Help\\printer.chm watermarks.htm",
                            "HtmlHelp HH_INITIALIZE",
                            "HtmlHelp HH_CLOSE_ALL",
                        }));
  EXPECT_EQ(WindowsOfThisProcess(), 0) << "no help window";
}

}  // namespace
