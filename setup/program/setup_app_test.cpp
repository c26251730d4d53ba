// setup.exe as a person meets it: start-up, its modes, one instance at a
// time, the frame's close box and keys.
#include "setup/program/setup_app_fixture.h"

namespace setup::testing {
namespace {

constexpr char16_t kConfirmExit[] = u"Are you sure you want to exit QX-T7730N Series setup wizard?";

TEST_F(SetupAppTest, TheFrameAsksBeforeClosingAndCancelKeepsIt) {
  HANDLE setup = Start(u"");
  HWND frame = FrameOf(setup);
  ASSERT_NE(frame, nullptr);
  WCHAR caption[256] = {};
  GetWindowTextW(frame, caption, 256);
  EXPECT_EQ(std::u16string(caption), u"KORLA QX-T7730N Series");
  KeepPicture(frame, "frame-enus.png");

  ASSERT_TRUE(automation::ClickCloseBox(frame));
  HWND box = MessageBoxOf(setup);
  ASSERT_NE(box, nullptr);
  const auto question = automation::ReadMessageBox(box);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text, kConfirmExit);
  EXPECT_EQ(question->caption, u"Printer Series");
  EXPECT_EQ(question->flags & (MB_OKCANCEL | MB_RTLREADING), static_cast<UINT>(MB_OKCANCEL));
  KeepPicture(box, "confirm-exit-enus.png");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDCANCEL));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_TRUE(Running(setup));
  CloseConfirmed(setup, frame);
}

TEST_F(SetupAppTest, EnterEscapeAndSpaceDoNotEndTheFrame) {
  HANDLE setup = Start(u"");
  HWND frame = FrameOf(setup);
  ASSERT_NE(frame, nullptr);
  for (WORD key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
    ASSERT_TRUE(automation::PressKey(frame, key));
    ASSERT_TRUE(automation::Settle(frame)) << key;
    EXPECT_TRUE(IsWindowVisible(frame)) << key;
  }
  CloseConfirmed(setup, frame);
}

TEST_F(SetupAppTest, ASecondSetupBringsTheFirstOrItsMessageBoxForwardAndEnds) {
  HANDLE first = Start(u"");
  HWND frame = FrameOf(first);
  ASSERT_NE(frame, nullptr);
  HANDLE second = Start(u"");
  EXPECT_EQ(ExitCode(second), 0u);
  EXPECT_EQ(GetForegroundWindow(), frame);

  ASSERT_TRUE(automation::ClickCloseBox(frame));
  HWND box = MessageBoxOf(first);
  ASSERT_NE(box, nullptr);
  HANDLE third = Start(u"-install -Languange English");
  EXPECT_EQ(ExitCode(third), 0u);
  EXPECT_EQ(GetForegroundWindow(), box);
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  EXPECT_EQ(ExitCode(first), 0u);
}

TEST_F(SetupAppTest, TheUninstallSwitchEndsSilentlyOutsideItsInstalledPlace) {
  HANDLE setup = Start(u"-uninstall");
  EXPECT_EQ(ExitCode(setup), 0u);
  for (const auto& w : automation::ListWindows()) EXPECT_NE(w.className, u"K7DUNE SFP WNDCLASS_UNI");
}

TEST_F(SetupAppTest, ANonAdministratorIsToldAndTheProgramEnds) {
  auto facts = Facts();
  facts.administrator = false;
  SetFacts(facts);
  HANDLE setup = Start(u"");
  HWND box = MessageBoxOf(setup);
  ASSERT_NE(box, nullptr);
  const auto message = automation::ReadMessageBox(box);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text, u"You must have administrator rights to install driver.");
  KeepPicture(box, "not-administrator-enus.png");
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  EXPECT_EQ(ExitCode(setup), 0u);
}

TEST_F(SetupAppTest, TheWifiProgramsFinishMessageMakesTheFrameRefuseToClose) {
  HANDLE setup = Start(u"");
  HWND frame = FrameOf(setup);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(PostMessageW(frame, 1051, 0, 0));
  ASSERT_TRUE(automation::Settle(frame));
  ASSERT_TRUE(automation::ClickCloseBox(frame));
  EXPECT_TRUE(WaitForDebugText("now cannot exit"));
  EXPECT_TRUE(Running(setup));
}

}  // namespace
}  // namespace setup::testing
