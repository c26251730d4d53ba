// The monitor as a real process of a test machine: started by the status
// source with its pipe, starting and telling the recording stand-in pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "SM/Wardlet/monitor_test_support.h"
#include "SM/common/language_test_support.h"
#include "SM/common/status_messages.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/shell/app_bar.h"
#include "platform/testing/start_program.h"
#include "platform/user/automation.h"
#include "platform/user/picture_test_support.h"
#include "tools/machine/tool_testing.h"

namespace korla::wardlet::testing {
namespace {

// Reads the test machine's whole debug log, where the ShellExecute calls made by the monitor are
// recorded.
std::string DebugLog() {
  std::ifstream in(machine::DebugLogPath());
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class WardletProcess : public MonitorProcessTest {
 protected:
  // Each test of this fixture starts with a running monitor and its status source.
  void SetUp() override { StartMonitor(); }
};

// Started by the test itself, after the machine is set up.
using WardletStart = MonitorProcessTest;

TEST_F(WardletProcess, StatusEventsRecordThePrinterAndOpenRefreshAndCloseItsPopUp) {
  // The first status of P1 launches its pop-up; the values checked below are the ones
  // OnPrinterStatus and the source's toner record put in P1's section.
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Port(u"USB001") && source_->Toner(50) && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P1"));
  ASSERT_NE(automation::WaitForWindow(u"ShowDlg", u"P1 Status", kPatience), nullptr);
  EXPECT_EQ(Value(u"P1", u"Status"), u"2");
  EXPECT_EQ(Value(u"P1", u"ValueCode"), u"1");
  EXPECT_EQ(Value(u"P1", u"PortName"), u"USB001");
  // "0" because the status changed from nothing, and RunMode is "0" because the pop-up was started
  // automatically.
  EXPECT_EQ(Value(u"P1", u"ShowDlgAgain"), u"0");
  EXPECT_EQ(Value(u"P1", u"TonerRemain"), u"50");
  EXPECT_EQ(Value(u"P1", u"TonerStatusChange"), u"1");
  EXPECT_EQ(Value(u"P1", u"RunMode"), u"0");

  ASSERT_TRUE(source_->Code(40600));
  // A later code reaches the open pop-up as a refresh, which the recording pop-up writes to its
  // log.
  EXPECT_TRUE(WaitForLog("P1 1031 0"));
  ASSERT_TRUE(source_->Code(10001));  // toner class without TonerLow: may not show
  EXPECT_TRUE(WaitForLog("P1 1030 0"));
  // The close is followed by the pop-up's own log line once it has ended.
  EXPECT_TRUE(WaitForLog("P1 closed"));

  // P2's pop-up opens; P1's opens again; quit closes only P1's, named last.
  WritePrivateProfileStringW(u"P1", u"PortType", u"1", dataFile_);
  ASSERT_TRUE(source_->Printer(u"P2") && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P2"));
  ASSERT_NE(automation::WaitForWindow(u"ShowDlg", u"P2 Status", kPatience), nullptr);
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(40021));
  // The second start of P1's pop-up in the log, after the first one was closed.
  ASSERT_TRUE(WaitForLog("start P1", 2));
  ASSERT_NE(automation::WaitForWindow(u"ShowDlg", u"P1 Status", kPatience), nullptr);
  ASSERT_TRUE(source_->Quit());
  EXPECT_EQ(source_->WaitForExit(kPatience), std::optional<DWORD>(0));
  // The exit's close carries wParam 1, as ExitMonitor posts it.
  EXPECT_TRUE(WaitForLog("P1 1030 1"));
  EXPECT_TRUE(WaitForLog("P1 closed", 2));
  for (LPCWSTR key : {u"Status", u"ValueCode", u"PortName", u"ShowDlgAgain", u"TonerRemain", u"TonerStatusChange",
                      u"RunMode", u"TonerLow"})
    EXPECT_EQ(Value(u"P1", key), u"") << text::Utf16ToUtf8(key);
  // The exit clears P1's keys but not PortType, and leaves P2's section alone.
  EXPECT_EQ(Value(u"P1", u"PortType"), u"1");
  EXPECT_EQ(Value(u"P2", u"Status"), u"2");
  EXPECT_NE(FindWindowW(u"ShowDlg", u"P2 Status"), nullptr);
  // ExitMonitor closes only the current printer's pop-up, so P2's pop-up never logs a close.
  EXPECT_EQ(std::ranges::count(PopupLog(), "P2 closed"), 0);
  // Closes the P2 pop-up that the monitor left open, so it outlives neither the test nor the
  // machine.
  PostMessageW(FindWindowW(u"ShowDlg", u"P2 Status"), sm::WM_POPUP_CLOSE, 1, 0);
}

TEST_F(WardletProcess, HostilePrinterAndPortNamesChangeNoOtherPrintersSection) {
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Port(u"USB001") && source_->Toner(40) && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P1"));
  const auto fileBytes = [&] {
    std::ifstream in(machine_.Host(dataFile_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Bytes of the data file before the hostile names arrive.
  const std::string before = fileBytes();

  // A printer name that would write into P1's section, then a port name
  // that would add a section of its own behind P3's PortName.
  ASSERT_TRUE(source_->Printer(u"X]\r\n[P1") && source_->Toner(5) && source_->Code(40600));
  ASSERT_TRUE(source_->Printer(u"P3") && source_->Port(u"USB002\r\n[P1]\r\nStatus=9") && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P3"));
  EXPECT_EQ(std::ranges::count(PopupLog(), "P1 1031 0"), 0) << "no status of the refused name reached P1's pop-up";
  const std::string after = fileBytes();
  // Everything written before stays as the file's start; later data may only follow it.
  EXPECT_EQ(after.substr(0, before.size()), before);
  WCHAR sections[1024] = {};
  GetPrivateProfileStringW(nullptr, nullptr, u"", sections, 1024, dataFile_);
  // The section list holds P1 and P3 only, each ended by a NUL and the list by a second NUL, so
  // neither hostile name added a section.
  EXPECT_EQ(std::u16string_view(sections, 6), std::u16string_view(u"P1\0P3\0\0", 6));
  // The hostile port name is not stored, so P3's PortName reads as empty.
  EXPECT_EQ(Value(u"P3", u"PortName"), u"");
}

TEST_F(WardletProcess, AClosedPipeLeavesItUpAndTheTrayMenuExitEndsIt) {
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(40021));
  ASSERT_TRUE(WaitForLog("start P1"));
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  using machine_tool::testing::Tool;
  // Right after start the shell lists no icon of ours.
  EXPECT_EQ(Tool({"tray"}).out, "") << "no icon until the shell announces a taskbar or the work area changes";

  source_->Close();
  ASSERT_TRUE(automation::Settle(monitor));
  // A closed pipe does not end the monitor, and P1's recorded status stays.
  EXPECT_FALSE(source_->WaitForExit(0));
  EXPECT_EQ(Value(u"P1", u"Status"), u"2");

  // A person moves the taskbar: the work area changes and the icon shows.
  ASSERT_EQ(Tool({"taskbar", "top", "40"}).exitCode, 0);
  // Moving the taskbar changes the work area, and the monitor's icon appears.
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  EXPECT_NE(Tool({"tray"}).out.find("id 129  \"Status Monitor\""), std::string::npos);
  EXPECT_EQ(OurIcon()->callbackMessage, sm::WM_TRAY_NOTIFY);
  // The taskbar starts over: the icon comes back. Moved while it shows, it stays.
  ASSERT_EQ(Tool({"taskbar", "restart"}).exitCode, 0);
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  ASSERT_EQ(Tool({"taskbar", "bottom", "30"}).exitCode, 0);
  ASSERT_TRUE(automation::Settle(OurIcon()->window));
  EXPECT_NE(Tool({"tray"}).out.find("id 129  \"Status Monitor\""), std::string::npos);

  // A forged status post is ignored.
  PostMessageW(monitor, sm::WM_PRINTER_STATUS, 0x1234, 1);
  // Made-up ids for a status and a list of three; both handlers find no issued block and return at
  // once.
  PostMessageW(monitor, sm::WM_PRINTER_LIST, 0x1234, 3);
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_FALSE(source_->WaitForExit(0));

  ASSERT_TRUE(shell::ClickTrayIcon(OurIcon()->window, 129, shell::TrayClick::kRight));
  HWND menu = automation::WaitForWindow(u"#32768", nullptr, kPatience);
  ASSERT_NE(menu, nullptr);
  const auto items = automation::ReadMenu(menu);
  // The last item is Exit, which goes through ExitMonitor and ends the process with exit code 0.
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0].text, u"Open Status Monitor");
  EXPECT_TRUE(items[0].isDefault);
  EXPECT_EQ(items[1].text, u"Visit the Web Site");
  EXPECT_EQ(items[2].text, u"About");
  EXPECT_EQ(items.back().text, u"Exit");
  ASSERT_TRUE(automation::ChooseMenuItem(menu, u"Exit"));
  EXPECT_EQ(source_->WaitForExit(kPatience), std::optional<DWORD>(0));
  EXPECT_EQ(Value(u"P1", u"Status"), u"");
  // Closes the pop-up that the exit of the monitor did not close itself.
  PostMessageW(FindWindowW(u"ShowDlg", u"P1 Status"), sm::WM_POPUP_CLOSE, 1, 0);
}

TEST_F(WardletProcess, TrayIconTurnsToTheAlertAndADoubleClickShowsTheMonitor) {
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  const auto normal = OurIcon()->picture;

  // Icon resource 155 of the language module must differ from the icon first shown, or the change
  // checked below would prove nothing.
  const auto alert = IconOfLanguageModule(155);
  ASSERT_NE(normal, alert);

  // A toner status leaves the icon; a changed status of another class turns it.
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(10001));
  // A toner status does not turn the icon, so it still matches the normal picture.
  ASSERT_TRUE(WaitForValue(u"P1", u"Status", u"128"));
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_EQ(OurIcon()->picture, normal);
  ASSERT_TRUE(source_->Code(40021));
  // A changed status of another class sets the alert icon through OnPrinterStatus.
  EXPECT_TRUE(automation::WaitFor([&] { return OurIcon() && OurIcon()->picture == alert; }, kPatience));
  // A new taskbar shows the alert again, as a picture of the tray shows.
  shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  EXPECT_EQ(OurIcon()->picture, alert);
  const auto tray = machine_.root() / "tray.png";
  ASSERT_EQ(machine_tool::testing::Tool({"picture", "tray", tray.string()}).exitCode, 0);
  EXPECT_TRUE(user::testing::MatchesExpected(tray, "tray-alert.png"));

  // Hidden into the tray (the modal loop shows the 0-by-0 window at first),
  // the window comes back with a double click on the icon, with its size.
  PostMessageW(monitor, sm::WM_MONITOR_HIDE, 0, 0);
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_FALSE(IsWindowVisible(monitor));
  // The double click must bring the window back at its saved size, not at 0 by 0, for the picture
  // match to pass.
  ASSERT_TRUE(shell::ClickTrayIcon(OurIcon()->window, 129, shell::TrayClick::kDouble));
  ASSERT_TRUE(automation::WaitFor([&] { return IsWindowVisible(monitor) != FALSE; }, kPatience));
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_TRUE(user::testing::LooksAsExpected(monitor, machine_.root(), "monitor-window-enus.png"));
  // A person's picture of it shows the same.
  const auto picture = machine_.root() / "by-hand.png";
  std::ostringstream handle;
  // The window handle is handed to the tool as hexadecimal text.
  handle << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(monitor);
  ASSERT_EQ(machine_tool::testing::Tool({"picture", handle.str(), picture.string()}).exitCode, 0);
  const auto seen = user::testing::ReadPicture(picture);
  EXPECT_GT(seen.width, 100);
  // The tool's picture, taken as a person would take it, must equal the expected one pixel for
  // pixel.
  EXPECT_EQ(seen, user::testing::ReadPicture(machine_.root() / "monitor-window-enus.png"));

  // The tray menu's second item opens the web site.
  ASSERT_TRUE(shell::ClickTrayIcon(OurIcon()->window, 129, shell::TrayClick::kRight));
  HWND menu = automation::WaitForWindow(u"#32768", nullptr, kPatience);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(automation::ChooseMenuItem(menu, u"Visit the Web Site"));
  EXPECT_TRUE(automation::WaitFor(
      [] { return DebugLog().find("ShellExecute open https://www.example.com/printers\n") != std::string::npos; },
      kPatience));
}

TEST_F(WardletProcess, HideShowAndExitActOnlyWhenPostedToTheMonitorsQueue) {
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(automation::Settle(monitor));
  // Of the monitor messages, only WM_MONITOR_SHOW is let through the message filter, as
  // InitInstance adds it.
  EXPECT_EQ(user::MessagesLetThrough(source_->processId()), std::vector<UINT>{sm::WM_MONITOR_SHOW});
  ASSERT_TRUE(IsWindowVisible(monitor)) << "the modal loop shows the 0-by-0 window";
  const auto sent = [&](UINT message) {
    SendMessageW(monitor, message, 0, 0);
    return automation::Settle(monitor);
  };
  const auto posted = [&](UINT message) {
    PostMessageW(monitor, message, 0, 0);
    return automation::Settle(monitor);
  };
  // Each message is tried sent and then posted: sent it has no effect, posted it hides, shows or
  // ends the monitor.
  ASSERT_TRUE(sent(sm::WM_MONITOR_HIDE));
  EXPECT_TRUE(IsWindowVisible(monitor));
  ASSERT_TRUE(posted(sm::WM_MONITOR_HIDE));
  EXPECT_FALSE(IsWindowVisible(monitor));
  ASSERT_TRUE(sent(sm::WM_MONITOR_SHOW));
  EXPECT_FALSE(IsWindowVisible(monitor));
  ASSERT_TRUE(posted(sm::WM_MONITOR_SHOW));
  EXPECT_TRUE(IsWindowVisible(monitor));
  ASSERT_TRUE(sent(sm::WM_MONITOR_EXIT));
  EXPECT_FALSE(source_->WaitForExit(0));
  PostMessageW(monitor, sm::WM_MONITOR_EXIT, 0, 0);
  EXPECT_EQ(source_->WaitForExit(kPatience), std::optional<DWORD>(0));
}

TEST_F(WardletProcess, TheHideAndCloseButtonsPutTheWindowBackIntoTheTray) {
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  const auto show = [&] {
    PostMessageW(monitor, WM_COMMAND, 32771, 0);
    return automation::Settle(monitor);
  };
  const struct {
    int button;
    bool staysShown;
  } buttons[] = {{1000, false}, {1001, true}, {1127, false}};
  for (const auto& b : buttons) {
    // Shown from the tray menu each time: a hide must also have marked it
    // hidden, or the menu would not bring it back.
    ASSERT_TRUE(show());
    ASSERT_TRUE(IsWindowVisible(monitor)) << b.button;
    ASSERT_TRUE(automation::Click(monitor, b.button)) << b.button;
    ASSERT_TRUE(automation::Settle(monitor));
    EXPECT_EQ(IsWindowVisible(monitor) != FALSE, b.staysShown) << b.button;
  }
  ASSERT_TRUE(show());
  EXPECT_TRUE(IsWindowVisible(monitor));
}

// The language a monitor runs in: the product's setting, the window's title
// and the suffix of its picture's name.
struct Language {
  const char16_t* setting;
  const char16_t* title;
  const char* suffix;
};

// Names each parameter by its suffix in the test output.
void PrintTo(const Language& language, std::ostream* out) { *out << language.suffix; }

class WardletLanguages : public MonitorProcessTest, public ::testing::WithParamInterface<Language> {};

TEST_P(WardletLanguages, TheShownWindowLooksAsExpectedWithItsHeadingLightOnTheDarkBand) {
  ASSERT_TRUE(sm::testing::SetLanguageSetting(GetParam().setting));
  title_ = GetParam().title;
  StartMonitor();
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  PostMessageW(monitor, WM_COMMAND, 32771, 0);
  ASSERT_TRUE(automation::Settle(monitor));
  const std::string name = std::string("monitor-window-") + GetParam().suffix + ".png";
  EXPECT_TRUE(user::testing::LooksAsExpected(monitor, machine_.root(), name));

  // The band is the rows of the background's colour at the top-left corner;
  // nothing drawn on it is darker than it.
  const auto picture = user::testing::ReadPicture(machine_.root() / name);
  ASSERT_GT(picture.height, 40);
  // Weights that add up to 256, so white gives 255 * 256 = 65280 and the threshold 128 * 256 sits
  // at the middle.
  const auto lightness = [](COLORREF c) { return GetRValue(c) * 77 + GetGValue(c) * 151 + GetBValue(c) * 28; };
  const COLORREF band = picture.At(1, 1);
  ASSERT_LT(lightness(band), 128 * 256) << "the band is dark";
  int bandRows = 0, drawn = 0, darker = 0;
  // Scans the rows from the top while their left pixel still has the band's colour, counting drawn
  // pixels and any pixels darker than the band.
  for (LONG y = 0; y < picture.height && picture.At(1, y) == band; ++y, ++bandRows)
    for (LONG x = 0; x < picture.width; ++x) {
      drawn += picture.At(x, y) != band;
      darker += lightness(picture.At(x, y)) < lightness(band);
    }
  EXPECT_GT(bandRows, 10);
  EXPECT_GT(drawn, 50) << "the heading is on the band";
  EXPECT_EQ(darker, 0);
}

// The suffix also names each instantiated test.
INSTANTIATE_TEST_SUITE_P(Languages, WardletLanguages,
                         ::testing::Values(Language{u"English", u"Status Monitor", "enus"},
                                           Language{u"Simplified_Chinese", u"\u72B6\u6001\u76D1\u89C6\u5668", "zhcn"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

TEST_F(WardletStart, BeforeTheMessageFilterExistedItIsLeftAlone) {
  machine::Facts facts;
  // A system version from before the message filter existed; the monitor must start and let no
  // message through.
  facts.majorVersion = 5;
  facts.minorVersion = 1;
  machine_.SetFacts(facts);
  StartMonitor();
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_TRUE(user::MessagesLetThrough(source_->processId()).empty());
}

TEST_F(WardletStart, AMissingModuleFallsBackToEnglishOrIsReportedAndAnEmptyLineEndsSilently) {
  ASSERT_TRUE(sm::testing::SetLanguageSetting(u"Turkish"));
  // No Turkish module: the English one runs the monitor.
  StartMonitor();
  ASSERT_NE(Monitor(), nullptr);
  PostMessageW(Monitor(), WM_COMMAND, 32774, 0);
  ASSERT_EQ(source_->WaitForExit(kPatience), std::optional<DWORD>(0));

  const auto ends = [](HANDLE process) {
    const bool ended = process && WaitForSingleObject(process, kPatience) == WAIT_OBJECT_0;
    if (process) CloseHandle(process);
    return ended;
  };
  // Started with only its quoted path, the command line is empty, so InitInstance returns FALSE
  // and the program ends without any report.
  EXPECT_TRUE(ends(korla::testing::StartProgram(u"\"" + InFolder(u"Wardlet.exe") + u"\"")));

  // With the English module also gone, no language module loads, and the failed start is reported
  // and must be answered.
  ASSERT_TRUE(DeleteFileW(InFolder(u"Wardletenus.dll").c_str()));
  source_ = status_source::StatusSource::Start(InFolder(u"Wardlet.exe"));
  ASSERT_TRUE(source_);
  ASSERT_TRUE(sm::testing::AnswerFailedStart(u"Status Monitor", kPatience));
  EXPECT_TRUE(source_->WaitForExit(kPatience));
}

}  // namespace
}  // namespace korla::wardlet::testing
