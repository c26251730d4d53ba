#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/mfc/mfc.h"
#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"

namespace {

namespace automation = korla::automation;

class MfcTestApp : public korla::testing::MachineTest {
 protected:
  static std::string Outcome() {
    std::ifstream in(korla::machine::DebugLogPath());
    std::string outcome;
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("test app:")) outcome = line;
    return outcome;
  }
  static std::u16string TextOf(HWND dialog, int id) {
    const auto control = automation::ReadControl(dialog, id);
    return control ? control->text : u"<none>";
  }
  static bool WaitForText(HWND dialog, int id, std::u16string_view text) {
    return automation::WaitFor([&] { return TextOf(dialog, id) == text; });
  }
};

TEST_F(MfcTestApp, RunsItsModalDialogWithDataExchangeHandlersAndAThread) {
  const int pid = korla::testing::Spawn({KORLA_BIN_DIR "/MfcTestApp.exe", "Alice"});
  ASSERT_GT(pid, 0);
  HWND dialog = automation::WaitForWindow(nullptr, u"MFC test");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(dialog, 1001), u"Alice");  // the command line, by DDX
  EXPECT_EQ(TextOf(dialog, 1002), u"0");
  EXPECT_TRUE(WaitForText(dialog, 1004, u"pinged by thread 42"));

  ASSERT_TRUE(automation::SetText(dialog, 1002, u"41"));
  ASSERT_TRUE(automation::Click(dialog, 1005));
  EXPECT_TRUE(WaitForText(dialog, 1002, u"42"));
  ASSERT_TRUE(automation::Check(dialog, 1003, BST_CHECKED));
  ASSERT_TRUE(automation::PressKey(dialog, VK_F1));
  EXPECT_TRUE(WaitForText(dialog, 1004, u"F1 pressed"));

  // A field that cannot be read keeps the dialog open and says why.
  ASSERT_TRUE(automation::SetText(dialog, 1002, u"many"));
  ASSERT_TRUE(automation::Click(dialog, IDOK));
  HWND box = automation::WaitForWindow(nullptr, u"MfcTestApp");
  ASSERT_NE(box, nullptr);
  const auto content = automation::ReadMessageBox(box);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->text, u"Please enter an integer.");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));

  ASSERT_TRUE(automation::SetText(dialog, 1002, u"7"));
  ASSERT_TRUE(automation::Click(dialog, IDOK));
  EXPECT_EQ(korla::testing::Wait(pid), 0);
  EXPECT_EQ(Outcome(), "test app: result=1 name=Alice count=7 remember=1");
}

TEST_F(MfcTestApp, CancelLeavesTheFieldsAsTheyWere) {
  const int pid = korla::testing::Spawn({KORLA_BIN_DIR "/MfcTestApp.exe", "Bob"});
  HWND dialog = automation::WaitForWindow(nullptr, u"MFC test");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(automation::SetText(dialog, 1002, u"5"));
  ASSERT_TRUE(automation::Click(dialog, IDCANCEL));
  EXPECT_EQ(korla::testing::Wait(pid), 0);
  EXPECT_EQ(Outcome(), "test app: result=2 name=Bob count=0 remember=0");
}

}  // namespace
