// The monitor as a real process of a test machine: started by the status
// source with its pipe, starting and telling the recording stand-in pop-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "SM/Wardlet/monitor_test_support.h"
#include "SM/common/status_messages.h"
#include "platform/kernel/text.h"
#include "platform/shell/app_bar.h"
#include "platform/user/automation.h"

namespace korla::wardlet::testing {
namespace {

class WardletProcess : public MonitorProcessTest {
 protected:
  void SetUp() override { StartMonitor(WARDLET_EXE); }
};

TEST_F(WardletProcess, StatusEventsRecordThePrinterAndOpenRefreshAndCloseItsPopUp) {
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Port(u"USB001") && source_->Toner(50) && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P1"));
  ASSERT_NE(automation::WaitForWindow(u"ShowDlg", u"P1 Status", kPatience), nullptr);
  EXPECT_EQ(Value(u"P1", u"Status"), u"2");
  EXPECT_EQ(Value(u"P1", u"ValueCode"), u"1");
  EXPECT_EQ(Value(u"P1", u"PortName"), u"USB001");
  EXPECT_EQ(Value(u"P1", u"ShowDlgAgain"), u"0");
  EXPECT_EQ(Value(u"P1", u"TonerRemain"), u"50");
  EXPECT_EQ(Value(u"P1", u"TonerStatusChange"), u"1");
  EXPECT_EQ(Value(u"P1", u"RunMode"), u"0");

  ASSERT_TRUE(source_->Code(40600));
  EXPECT_TRUE(WaitForLog("P1 1031 0"));
  ASSERT_TRUE(source_->Code(10001));  // toner class without TonerLow: may not show
  EXPECT_TRUE(WaitForLog("P1 1030 0"));
  EXPECT_TRUE(WaitForLog("P1 closed"));

  // P2's pop-up opens; P1's opens again; quit closes only P1's, named last.
  WritePrivateProfileStringW(u"P1", u"PortType", u"1", dataFile_);
  ASSERT_TRUE(source_->Printer(u"P2") && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P2"));
  ASSERT_NE(automation::WaitForWindow(u"ShowDlg", u"P2 Status", kPatience), nullptr);
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P1", 2));
  ASSERT_NE(automation::WaitForWindow(u"ShowDlg", u"P1 Status", kPatience), nullptr);
  ASSERT_TRUE(source_->Quit());
  EXPECT_EQ(source_->WaitForExit(kPatience), std::optional<DWORD>(0));
  EXPECT_TRUE(WaitForLog("P1 1030 1"));
  EXPECT_TRUE(WaitForLog("P1 closed", 2));
  for (LPCWSTR key : {u"Status", u"ValueCode", u"PortName", u"ShowDlgAgain", u"TonerRemain", u"TonerStatusChange",
                      u"RunMode", u"TonerLow"})
    EXPECT_EQ(Value(u"P1", key), u"") << text::Utf16ToUtf8(key);
  EXPECT_EQ(Value(u"P1", u"PortType"), u"1");
  EXPECT_EQ(Value(u"P2", u"Status"), u"2");
  EXPECT_NE(FindWindowW(u"ShowDlg", u"P2 Status"), nullptr);
  EXPECT_EQ(std::ranges::count(PopupLog(), "P2 closed"), 0);
  PostMessageW(FindWindowW(u"ShowDlg", u"P2 Status"), sm::WM_POPUP_CLOSE, 1, 0);
}

TEST_F(WardletProcess, AClosedPipeLeavesItUpAndTheTrayMenuExitEndsIt) {
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P1"));
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  EXPECT_FALSE(OurIcon());  // no icon until the shell announces a taskbar

  source_->Close();
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_FALSE(source_->WaitForExit(0));
  EXPECT_EQ(Value(u"P1", u"Status"), u"2");

  shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  EXPECT_EQ(OurIcon()->tip, u"Status Monitor");
  EXPECT_EQ(OurIcon()->callbackMessage, sm::WM_TRAY_NOTIFY);

  // A work-area change while the icon shows keeps it, and a later restart of
  // the taskbar brings it back.
  ASSERT_TRUE(shell::MoveTaskbar(ABE_TOP, 40));
  ASSERT_TRUE(automation::Settle(OurIcon()->window));
  shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));

  // A forged status post is ignored.
  PostMessageW(monitor, sm::WM_PRINTER_STATUS, 0x1234, 1);
  PostMessageW(monitor, sm::WM_PRINTER_LIST, 0x1234, 3);
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_FALSE(source_->WaitForExit(0));

  ASSERT_TRUE(shell::ClickTrayIcon(OurIcon()->window, 129, shell::TrayClick::kRight));
  HWND menu = automation::WaitForWindow(u"#32768", nullptr, kPatience);
  ASSERT_NE(menu, nullptr);
  const auto items = automation::ReadMenu(menu);
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0].text, u"Open Status Monitor");
  EXPECT_TRUE(items[0].isDefault);
  EXPECT_EQ(items[1].text, u"Visit the Web Site");
  EXPECT_EQ(items[2].text, u"About");
  EXPECT_EQ(items.back().text, u"Exit");
  ASSERT_TRUE(automation::ChooseMenuItem(menu, u"Exit"));
  EXPECT_EQ(source_->WaitForExit(kPatience), std::optional<DWORD>(0));
  EXPECT_EQ(Value(u"P1", u"Status"), u"");
  PostMessageW(FindWindowW(u"ShowDlg", u"P1 Status"), sm::WM_POPUP_CLOSE, 1, 0);
}

TEST_F(WardletProcess, TrayIconTurnsToTheAlertAndADoubleClickShowsTheMonitor) {
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  const auto normal = OurIcon()->picture;

  const auto alert = IconOfLanguageModule(155);
  ASSERT_NE(normal, alert);

  // A toner status leaves the icon; a changed status of another class turns it.
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(10001));
  ASSERT_TRUE(WaitForValue(u"P1", u"Status", u"128"));
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_EQ(OurIcon()->picture, normal);
  ASSERT_TRUE(source_->Code(40021));
  EXPECT_TRUE(automation::WaitFor([&] { return OurIcon() && OurIcon()->picture == alert; }, kPatience));

  // Hidden into the tray (the modal loop shows the 0-by-0 window at first),
  // the window comes back with a double click on the icon.
  PostMessageW(monitor, sm::WM_MONITOR_HIDE, 0, 0);
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_FALSE(IsWindowVisible(monitor));
  ASSERT_TRUE(shell::ClickTrayIcon(OurIcon()->window, 129, shell::TrayClick::kDouble));
  EXPECT_TRUE(automation::WaitFor([&] { return IsWindowVisible(monitor) != FALSE; }, kPatience));
}

}  // namespace
}  // namespace korla::wardlet::testing
