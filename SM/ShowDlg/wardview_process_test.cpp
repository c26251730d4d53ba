// Wardview as real processes of a test machine: started by the monitor that
// the status source feeds, and started on its own, read and driven through
// the automation interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "SM/ShowDlg/wardview_test_support.h"
#include "SM/common/language_test_support.h"
#include "SM/common/status_messages.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/testing/package_layout.h"
#include "tools/status-source/status_source.h"

namespace korla::showdlg::testing {
namespace {

namespace automation = korla::automation;
using korla::status_source::StatusSource;

// The pop-up's control ids, as ReadControl, SetText and Click look them up.
constexpr int kTitle = 1019, kText = 1020, kTonerText = 1021, kPrinterName = 1022, kLink = 1024;
constexpr int kMinimize = 1015, kDismiss = 1113, kAnimation = 1134;

// Reads the whole log on each call, so a search finds lines from any point in the test.
std::string DebugLog() {
  std::ifstream in(korla::machine::DebugLogPath());
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A null handle counts as not ended; otherwise it waits up to Patience for the exit.
bool Ended(HANDLE process) { return process && WaitForSingleObject(process, Patience()) == WAIT_OBJECT_0; }

// Adds Wardlet.exe to the layout and starts it as the status source, so codes fed to the source
// reach the monitor, which starts Wardview.
class WardviewWithMonitor : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    ASSERT_TRUE(korla::testing::LayOutFromPackage(kFolder, {"Driver/Wardlet.exe"}));
    source_ = StatusSource::Start(InFolder(u"Wardlet.exe"));
    ASSERT_TRUE(source_);
  }
  void TearDown() override {
    // WaitForExit(0) only checks, so Quit is sent just to a source that still runs.
    if (source_ && !source_->WaitForExit(0)) {
      source_->Quit();
      source_->WaitForExit(Patience());
    }
    PopupTest::TearDown();
  }
  std::unique_ptr<StatusSource> source_;
};

TEST_F(WardviewWithMonitor, ShowsRefreshesAndDismissesThePrintersStatus) {
  // The && chain stops at the first call that fails, and the assert then reports which setup did
  // not go through.
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Port(u"USB001") && source_->Toner(50) && source_->Code(40021));
  HWND popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  // The other fields are checked only once the toner text reads 50%, so the window found has
  // already read its section.
  ASSERT_TRUE(automation::WaitFor([&] { return TextOf(popup, kTonerText) == u"50%"; }, Patience()));
  EXPECT_EQ(TextOf(popup, kTitle), u"Paper jam");
  EXPECT_EQ(TextOf(popup, kText), u"Paper is jammed in the printer. Open the cover and remove it.");
  EXPECT_EQ(TextOf(popup, kPrinterName), u"P1");
  EXPECT_EQ(TextOf(popup, kLink), u"https://www.example.com/printers");
  EXPECT_EQ(CountPopups(u"P1"), 1);

  RECT workArea{}, window{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  // The rect is read again on each try; if the bottom never lines up, the message prints the last
  // rect and the work area.
  ASSERT_TRUE(automation::WaitFor([&] {
    window = ScreenRectOf(popup);
    return window.bottom == workArea.bottom;
  }, Patience())) << window.left << "," << window.top << "," << window.right << "," << window.bottom << " in "
                 << workArea.right << "," << workArea.bottom;
  EXPECT_EQ(window.right, workArea.right - 2);

  // The animation steps on the machine's clock.
  const auto firstFrame = PictureOf(popup, kAnimation);
  // An empty first frame would make the change check below compare two empty pictures.
  ASSERT_FALSE(firstFrame.pixels.empty());
  EXPECT_TRUE(automation::WaitFor([&] { return PictureOf(popup, kAnimation) != firstFrame; }, Patience()));
  // The animation's rectangle is left out of the comparison, because its frame keeps changing.
  EXPECT_TRUE(LooksAsExpectedBut(popup, kAnimation, "popup-paper-jam.png"));

  // A new toner level rewrites the toner text alone: a title changed behind
  // the pop-up's back stays.
  ASSERT_TRUE(automation::SetText(popup, kTitle, u"left alone"));
  ASSERT_TRUE(source_->Toner(40) && source_->Code(40021));
  EXPECT_TRUE(automation::WaitFor([&] { return TextOf(popup, kTonerText) == u"40%"; }, Patience()));
  EXPECT_EQ(TextOf(popup, kTitle), u"left alone");

  // The handle is opened before the click, while the window still exists to name the process.
  HANDLE process = ProcessOf(popup);
  ASSERT_TRUE(automation::Click(popup, kDismiss));
  EXPECT_TRUE(Ended(process));
  CloseHandle(process);
  // A dismiss by the user writes ShowDlgAgain=1 into P1's section.
  EXPECT_EQ(Value(u"P1", u"ShowDlgAgain"), u"1");

  // The same status again starts nothing; P2's pop-up shows that the monitor
  // got that far. A new status does start P1's again, and quit closes it.
  ASSERT_TRUE(source_->Code(40021) && source_->Printer(u"P2") && source_->Code(40021));
  ASSERT_NE(WaitForPopup(u"P2"), nullptr);
  EXPECT_EQ(CountPopups(u"P1"), 0);
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(41004));
  popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(automation::WaitFor([&] { return TextOf(popup, kTitle) == u"Out of paper"; }, Patience()));
  process = ProcessOf(popup);
  // Quitting the source ends the pop-up the monitor had started.
  ASSERT_TRUE(source_->Quit());
  EXPECT_TRUE(Ended(process));
  CloseHandle(process);
}

TEST_F(WardviewWithMonitor, APaperJamGivesWayToTheStatusThatComesNext) {
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(40021));
  HWND popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(automation::WaitFor([&] { return TextOf(popup, kTitle) == u"Paper jam"; }, Patience()));
  ASSERT_TRUE(source_->Code(41004));
  EXPECT_TRUE(automation::WaitFor([&] { return TextOf(popup, kTitle) == u"Out of paper"; }, Patience()));
  EXPECT_EQ(TextOf(popup, kText), u"The paper tray is empty. Load paper.");
  EXPECT_TRUE(LooksAsExpectedBut(popup, kAnimation, "popup-out-of-paper.png"));

  // The next code right behind the jam, while the pop-up is still starting.
  ASSERT_TRUE(source_->Printer(u"P2") && source_->Code(40021) && source_->Code(41004));
  popup = WaitForPopup(u"P2");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(automation::WaitFor([&] { return TextOf(popup, kTitle) == u"Out of paper"; }, Patience()));
  EXPECT_EQ(CountPopups(u"P2"), 1);
}

using WardviewStart = PopupTest;

TEST_F(WardviewStart, RunsOnePopupPerPrinterName) {
  for (LPCWSTR printer : {u"P1", u"P2", u"P1 "}) Write(printer, {{u"Status", u"2"}, {u"ValueCode", u"1"}});
  HANDLE first = Start(u"P1");
  ASSERT_NE(WaitForPopup(u"P1"), nullptr);
  // A second start under a name that already has a pop-up exits and leaves the first one showing.
  HANDLE second = Start(u"P1");
  EXPECT_TRUE(Ended(second));  // the running one is left alone
  Start(u"P2");
  Start(u"P1 ");  // the blank belongs to the name
  ASSERT_NE(WaitForPopup(u"P2"), nullptr);
  ASSERT_NE(WaitForPopup(u"P1 "), nullptr);
  EXPECT_EQ(CountPopups(u"P1"), 1);

  // Once P1's pop-up is gone, its name is free again.
  TerminateProcess(first, 1);
  ASSERT_TRUE(Ended(first));
  Start(u"P1");
  EXPECT_NE(WaitForPopup(u"P1"), nullptr);
}

TEST_F(WardviewStart, NamesOfAnyShapeTitleTheirPopup) {
  const std::u16string names[] = {u"\"Quoted\" Printer", u"Office|Printer & <Copier>; $(rm -rf)",
                                   u"\u6253\u5370\u673A \u0416", std::u16string(300, u'n')};
  for (const auto& name : names) {
    // Sections keep at most 259 characters; for the 300-character name the title is just those 259
    // characters, with no " Status".
    const std::u16string section = name.substr(0, 259);
    Write(section.c_str(), {{u"Status", u"4"}, {u"ValueCode", u"1"}});
    Start(name);
    // A name of 259 characters leaves no room for the suffix in the title.
    const std::u16string title = name.size() > 259 ? section : section + u" Status";
    HWND popup = automation::WaitForWindow(sm::kPopupClass, title.c_str(), Patience());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup, kPrinterName), section);
    EXPECT_EQ(TextOf(popup, kTitle), u"Cover open");
  }
}

// With a backslash in the name both starts run, and two pop-ups with the same title show.
TEST_F(WardviewStart, ANameRefusedAsMutexNameRunsUnguarded) {
  Write(u"Server\\P1", {{u"Status", u"2"}, {u"ValueCode", u"1"}});
  Start(u"Server\\P1");
  Start(u"Server\\P1");
  EXPECT_TRUE(automation::WaitFor([] { return CountPopups(u"Server\\P1") == 2; }, Patience()));
}

TEST_F(WardviewStart, AMissingModuleIsReportedAndAnEmptyLineEndsSilently) {
  HANDLE empty = Start(u"");
  EXPECT_TRUE(Ended(empty));
  // The deletions add up: the second run has neither module. Each run must show the failed-start
  // message titled "Status Show", and the process ends once it is answered.
  for (const char16_t* module : {u"Wardletgifrc.dll", u"Wardletenus.dll"}) {
    SCOPED_TRACE(korla::text::Utf16ToUtf8(module));
    ASSERT_TRUE(DeleteFileW(InFolder(module).c_str()));
    HANDLE process = Start(u"P1");
    ASSERT_TRUE(korla::sm::testing::AnswerFailedStart(u"Status Show", Patience()));
    EXPECT_TRUE(Ended(process));
  }
}

// Status 0, and status 128 with TonerLow 0, have nothing to show: the process ends without a
// window and still writes ShowDlgAgain=1.
TEST_F(WardviewStart, NothingToShowClosesUnseenAndMarksTheSection) {
  const struct {
    LPCWSTR printer;
    LPCWSTR status, tonerLow;
  } cases[] = {{u"Zero", u"0", u"1"}, {u"TonerClass", u"128", u"0"}};
  for (const auto& c : cases) {
    Write(c.printer, {{u"Status", c.status}, {u"ValueCode", u"132"}, {u"TonerLow", c.tonerLow}});
    HANDLE process = Start(c.printer);
    EXPECT_TRUE(Ended(process));
    EXPECT_EQ(Value(c.printer, u"ShowDlgAgain"), u"1");
  }
  EXPECT_EQ(CountPopups(u"Zero") + CountPopups(u"TonerClass"), 0);
}

TEST_F(WardviewStart, TheMonitorsMessagesRefreshOrClose) {
  const struct {
    const char* name;
    LPCWSTR runMode;
    WPARAM wParam;
    bool stays;
  } cases[] = {{"user opened", u"1", 0, true}, {"automatic", u"0", 0, false}, {"forced", u"1", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ShowDlgAgain starts at 0, so any write by the close would show below.
    Write(u"P1", {{u"Status", u"2"}, {u"ValueCode", u"1"}, {u"RunMode", c.runMode}, {u"ShowDlgAgain", u"0"}});
    HANDLE process = Start(u"P1");
    HWND popup = WaitForPopup(u"P1");
    ASSERT_NE(popup, nullptr);
    Write(u"P1", {{u"Status", u"8"}});
    // SendMessageW returns after the pop-up has handled the message, so the title check that
    // follows sees its result. Only RunMode 1 with wParam 0 keeps the pop-up, and it re-reads the
    // new status 8.
    SendMessageW(popup, sm::WM_POPUP_CLOSE, c.wParam, 0);
    if (c.stays) {
      EXPECT_EQ(TextOf(popup, kTitle), u"Out of paper");
      // wParam 1 forces the close that the first message did not bring.
      PostMessageW(popup, sm::WM_POPUP_CLOSE, 1, 0);
    }
    EXPECT_TRUE(Ended(process));
    EXPECT_EQ(Value(u"P1", u"ShowDlgAgain"), u"0");  // a close the monitor orders writes nothing
  }
}

TEST_F(WardviewStart, KeysDoNothingAndTheMinimiseButtonMinimises) {
  Write(u"P1", {{u"Status", u"16"}, {u"ValueCode", u"2"}, {u"TonerRemain", u"70"}});
  HANDLE process = Start(u"P1");
  HWND popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  for (WORD key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) EXPECT_TRUE(automation::PressKey(popup, key));
  ASSERT_TRUE(automation::Settle(popup));
  // A zero wait that times out means the process still runs after the keys.
  EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // Nothing closed the pop-up, so ShowDlgAgain was never written.
  EXPECT_EQ(Value(u"P1", u"ShowDlgAgain"), u"<absent>");

  // A new status through a refresh, then the body dragged.
  Write(u"P1", {{u"Status", u"16"}, {u"ValueCode", u"1"}});
  // The refresh re-reads the section: pair 16/1 gives "Printer busy".
  PostMessageW(popup, sm::WM_POPUP_REFRESH, 0, 0);
  EXPECT_TRUE(automation::WaitFor([&] { return TextOf(popup, kTitle) == u"Printer busy"; }, Patience()));
  RECT before{}, after{};
  before = ScreenRectOf(popup);
  const auto toner = automation::ReadControl(popup, kTonerText);  // a bare piece of the body lies beside it
  ASSERT_TRUE(toner);
  // Ten pixels right of the toner text the point lies on the bare body, and dragging from it by
  // (-40,-30) must move the window by just that much.
  const POINT body{toner->rect.right + 10, toner->rect.top + 2};
  ASSERT_TRUE(automation::Drag(popup, body, {body.x - 40, body.y - 30}));
  after = ScreenRectOf(popup);
  EXPECT_EQ(after.left - before.left, -40);
  EXPECT_EQ(after.top - before.top, -30);

  ASSERT_TRUE(automation::Click(popup, kMinimize));
  EXPECT_TRUE(automation::WaitFor([&] { return IsIconic(popup) != FALSE; }, Patience()));
}

TEST_F(WardviewStart, TheLinkShowsTheHandOverItsTextAndOpensTheSite) {
  Write(u"P1", {{u"Status", u"2"}, {u"ValueCode", u"1"}});
  Start(u"P1");
  HWND popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  // A person sees the link's text before pointing at it.
  ASSERT_TRUE(automation::WaitFor([&] {
    const auto picture = PictureOf(popup, kLink);
    return std::ranges::count(picture.pixels, RGB(0, 0, 0)) > 0;
  }, Patience()));
  const auto link = automation::ReadControl(popup, kLink);
  ASSERT_TRUE(link);
  const POINT onText{link->rect.left + 5, link->rect.top + 3};
  // pastEnd lies inside the link control but past its text, where the link must neither show the
  // hand nor open anything.
  const POINT pastEnd{link->rect.right - 2, link->rect.top + 3};
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);

  ASSERT_TRUE(automation::MoveMouse(popup, onText));
  EXPECT_NE(automation::ReadCursor(), hand);  // the first move only asks to hear of the leave
  ASSERT_TRUE(automation::MoveMouse(popup, {onText.x + 1, onText.y}));
  EXPECT_EQ(automation::ReadCursor(), hand);
  ASSERT_TRUE(automation::MoveMouse(popup, pastEnd));
  EXPECT_NE(automation::ReadCursor(), hand);

  ASSERT_TRUE(automation::ClickAt(popup, pastEnd));
  EXPECT_EQ(DebugLog().find("ShellExecute open https://www.example.com/printers"), std::string::npos);
  ASSERT_TRUE(automation::ClickAt(popup, onText));
  // The trailing newline pins the whole logged line, not just a prefix of it.
  EXPECT_NE(DebugLog().find("ShellExecute open https://www.example.com/printers\n"), std::string::npos);
}

TEST_F(WardviewStart, TheDismissButtonLightsUpWhileThePointerRestsOnIt) {
  Write(u"P1", {{u"Status", u"2"}, {u"ValueCode", u"1"}});
  Start(u"P1");
  HWND popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  const auto button = automation::ReadControl(popup, kDismiss);
  ASSERT_TRUE(button);
  // The button takes the width of its bitmaps, 70 pixels.
  EXPECT_EQ(button->rect.right - button->rect.left, 70);  // the size of its bitmaps
  const auto shows = [&](COLORREF face) {
    return automation::WaitFor([&] { return std::ranges::count(PictureOf(popup, kDismiss).pixels, face) > 0; },
                               Patience());
  };
  constexpr COLORREF kNormal = RGB(60, 120, 200), kHover = RGB(90, 160, 240);
  EXPECT_TRUE(shows(kNormal));
  ASSERT_TRUE(automation::Hover(popup, {button->rect.left + 5, button->rect.top + 5}));
  EXPECT_TRUE(shows(kHover));
  ASSERT_TRUE(automation::MoveMouse(popup, {button->rect.left - 20, button->rect.top + 5}));
  EXPECT_TRUE(shows(kNormal));
}

// The Turkish setting chooses the module and the percent order. Without a Turkish module the
// English one is used with "35%".
TEST_F(WardviewStart, TurkishShowsThePercentSignFirstAndWithoutItsModuleEnglish) {
  ASSERT_TRUE(korla::sm::testing::SetLanguageSetting(u"Turkish"));
  Write(u"P1", {{u"Status", u"2"}, {u"ValueCode", u"1"}, {u"TonerRemain", u"35"}});
  // The Turkish module is missing: the English one shows the pop-up.
  HANDLE process = Start(u"P1");
  HWND popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(TextOf(popup, kTonerText), u"35%");
  EXPECT_EQ(TextOf(popup, kTitle), u"Paper jam");
  ASSERT_TRUE(automation::Click(popup, kDismiss));
  EXPECT_TRUE(Ended(process));

  // A stand-in Turkish module: the percent sign comes first.
  ASSERT_TRUE(korla::kernel::InstallProgram(korla::testing::PackageFile("Driver/Wardletenus.dll"), InFolder(u"Wardlettr.dll")));
  Start(u"P1");
  popup = WaitForPopup(u"P1");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(TextOf(popup, kTonerText), u"%35");
  EXPECT_NE(DebugLog().find("Wardlettr.dll"), std::string::npos);
}

}  // namespace
}  // namespace korla::showdlg::testing
