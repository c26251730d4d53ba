// The window commands of korla-machine on a program of its own: the control
// gallery, found, read, acted on and pictured as a person at a terminal would.
#include "tools/machine/windows_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"

namespace korla::machine_tool {
namespace {

struct Outcome {
  int result;
  std::string out;
};

Outcome Command(int (*command)(const std::vector<std::string>&, std::ostream&), std::vector<std::string> args) {
  std::ostringstream out;
  int result = command(args, out);
  return Outcome{result, out.str()};
}

std::string Hex(HWND window) {
  std::ostringstream out;
  out << "0x" << std::hex << reinterpret_cast<ULONG_PTR>(window);
  return out.str();
}

class WindowCommandTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    pid_ = korla::testing::Spawn({CONTROL_GALLERY});
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override {
    if (pid_ <= 0) return;
    if (HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Control Gallery", 0)) automation::Click(dialog, IDCANCEL);
    korla::testing::Wait(pid_);
  }
  int pid_ = -1;
};

TEST_F(WindowCommandTest, APersonFindsReadsAndDrivesAnotherProgramsDialog) {
  Outcome waited = Command(WaitForWindow, {"wait", "#32770", "Control Gallery", "10000"});
  ASSERT_EQ(waited.result, 0);
  HWND dialog = reinterpret_cast<HWND>(std::stoull(waited.out, nullptr, 16));
  std::string window = Hex(dialog);
  EXPECT_NE(Command(ListWindows, {"windows"}).out.find("\"Control Gallery\""), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    int result;
  };
  for (const Case& c : std::vector<Case>{
           {{"act", window, "click", "1001"}, 0},
           {{"act", window, "check", "1003", "1"}, 0},
           {{"act", window, "click", "1101"}, 0},
           {{"act", window, "type", "Office7"}, 0},
           {{"act", window, "key", "a", "ctrl"}, 0},
           {{"act", window, "set-text", "1102", "secret"}, 0},
           {{"act", window, "choose", "1303", "Three"}, 0},
           {{"act", window, "choose", "1303", "Four"}, 1},
           {{"act", window, "scroll", "1104", "vert", "linedown"}, 0},
           {{"act", window, "click", "4242"}, 1},
           {{"act", window, "click-at", "5", "5"}, 0},
           {{"act", window, "click"}, 2},
           {{"act", window, "fly", "1001"}, 2},
           {{"act", window, "key", "nosuchkey"}, 2},
           {{"act", window, "scroll", "1104", "sideways", "linedown"}, 2},
           {{"act", "window", "click", "1001"}, 2},
       })
    EXPECT_EQ(Command(Act, c.args).result, c.result) << c.args[2] << " " << (c.args.size() > 3 ? c.args[3] : "");

  Outcome controls = Command(ShowControls, {"controls", window});
  ASSERT_EQ(controls.result, 0);
  EXPECT_NE(controls.out.find("id 1003  Button  \"&Auto check\"  checked 1"), std::string::npos) << controls.out;
  EXPECT_NE(controls.out.find("id 1101  Edit  \"Office7\""), std::string::npos) << controls.out;
  EXPECT_NE(controls.out.find("      \"Three\"\n"), std::string::npos) << "the items of a list";
  auto picture = machine_.root() / "gallery.png";
  EXPECT_EQ(Command(SavePicture, {"picture", window, picture.string()}).result, 0);
  EXPECT_TRUE(std::filesystem::exists(picture));

  EXPECT_EQ(Command(ShowMessageBox, {"box", window}).result, 1) << "the gallery is no message box";
  EXPECT_EQ(Command(WaitForWindow, {"wait", "-", "No Such Window", "100"}).result, 1);
  EXPECT_EQ(Command(WaitForWindow, {"wait", "-"}).result, 2);
  Outcome ok = Command(Act, {"act", window, "click", "1"});
  EXPECT_EQ(ok.result, 0) << "OK ends the program";
  EXPECT_EQ(ok.out, "the window closed\n");
  EXPECT_EQ(korla::testing::Wait(std::exchange(pid_, -1)), IDOK);
}

}  // namespace
}  // namespace korla::machine_tool
