// The monitor as a real process of a test machine: started by the status
// source with its pipe, starting and telling the recording stand-in pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "SM/common/data_file.h"
#include "SM/common/status_messages.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/shell/app_bar.h"
#include "platform/shell/notify_icon.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/win32.h"
#include "tools/status-source/status_source.h"

namespace {

namespace automation = korla::automation;
using korla::status_source::StatusSource;

constexpr char16_t kFolder[] = u"C:\\Program Files\\KORLA\\KVT30\\";
// Machine milliseconds to wait for the monitor to react.
constexpr DWORD kPatience = 30000;

std::u16string InFolder(std::u16string_view file) { return kFolder + std::u16string(file); }

class WardletProcess : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(korla::kernel::InstallProgram(WARDLET_EXE, InFolder(u"Wardlet.exe")));
    ASSERT_TRUE(korla::kernel::InstallProgram(WARDVIEW_STAND_IN, InFolder(u"Wardview.exe")));
    ASSERT_TRUE(korla::kernel::InstallProgram(KORLA_BIN_DIR "/Wardletenus.dll", InFolder(u"Wardletenus.dll")));
    ASSERT_TRUE(korla::sm::BuildDataFilePath(dataFile_, false));
    source_ = StatusSource::Start(InFolder(u"Wardlet.exe"));
    ASSERT_TRUE(source_);
  }
  void TearDown() override {
    if (source_ && !source_->WaitForExit(0)) {
      PostMessageW(Monitor(), WM_COMMAND, 32774, 0);
      source_->WaitForExit(kPatience);
    }
  }

  std::u16string Value(LPCWSTR section, LPCWSTR key) {
    WCHAR text[512] = {};
    GetPrivateProfileStringW(section, key, u"<absent>", text, 512, dataFile_);
    return text;
  }
  bool WaitForValue(LPCWSTR section, LPCWSTR key, std::u16string_view value) {
    return automation::WaitFor([&] { return Value(section, key) == value; }, kPatience);
  }
  static std::vector<std::string> PopupLog() {
    std::vector<std::string> lines;
    std::ifstream in(korla::machine::MapPath(u"C:\\wardview-log.txt").value_or(""));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Waits until the stand-in pop-up's log has `count` lines equal to `line`.
  static bool WaitForLog(const std::string& line, long count = 1) {
    return automation::WaitFor([&] { return std::ranges::count(PopupLog(), line) >= count; }, kPatience);
  }
  HWND Monitor() {
    HWND found = nullptr;
    automation::WaitFor(
        [&] {
          for (const auto& window : automation::ListWindows())
            if (window.processId == source_->processId() && window.text == u"Status Monitor") found = window.handle;
          return found != nullptr;
        },
        kPatience);
    return found;
  }
  std::optional<korla::shell::TrayIcon> OurIcon() {
    for (const auto& icon : korla::shell::TrayIcons())
      if (icon.id == 129 && GetWindowThreadProcessId(icon.window, nullptr) != 0) {
        DWORD process = 0;
        GetWindowThreadProcessId(icon.window, &process);
        if (process == source_->processId()) return icon;
      }
    return std::nullopt;
  }

  WCHAR dataFile_[MAX_PATH] = {};
  std::unique_ptr<StatusSource> source_;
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
    EXPECT_EQ(Value(u"P1", key), u"") << korla::text::Utf16ToUtf8(key);
  EXPECT_EQ(Value(u"P1", u"PortType"), u"1");
  EXPECT_EQ(Value(u"P2", u"Status"), u"2");
  EXPECT_NE(FindWindowW(u"ShowDlg", u"P2 Status"), nullptr);
  EXPECT_EQ(std::ranges::count(PopupLog(), "P2 closed"), 0);
  PostMessageW(FindWindowW(u"ShowDlg", u"P2 Status"), korla::sm::WM_POPUP_CLOSE, 1, 0);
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

  korla::shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  EXPECT_EQ(OurIcon()->tip, u"Status Monitor");
  EXPECT_EQ(OurIcon()->callbackMessage, korla::sm::WM_TRAY_NOTIFY);

  // A work-area change while the icon shows keeps it, and a later restart of
  // the taskbar brings it back.
  ASSERT_TRUE(korla::shell::MoveTaskbar(ABE_TOP, 40));
  ASSERT_TRUE(automation::Settle(OurIcon()->window));
  korla::shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));

  // A forged status post is ignored.
  PostMessageW(monitor, korla::sm::WM_PRINTER_STATUS, 0x1234, 1);
  PostMessageW(monitor, korla::sm::WM_PRINTER_LIST, 0x1234, 3);
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_FALSE(source_->WaitForExit(0));

  ASSERT_TRUE(korla::shell::ClickTrayIcon(OurIcon()->window, 129, korla::shell::TrayClick::kRight));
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
  PostMessageW(FindWindowW(u"ShowDlg", u"P1 Status"), korla::sm::WM_POPUP_CLOSE, 1, 0);
}

TEST_F(WardletProcess, TrayIconTurnsToTheAlertAndADoubleClickShowsTheMonitor) {
  HWND monitor = Monitor();
  ASSERT_NE(monitor, nullptr);
  korla::shell::RestartTaskbar();
  ASSERT_TRUE(automation::WaitFor([&] { return OurIcon().has_value(); }, kPatience));
  const auto normal = OurIcon()->picture;

  HMODULE language = LoadLibraryW(InFolder(u"Wardletenus.dll").c_str());
  ASSERT_NE(language, nullptr);
  HICON alertIcon = static_cast<HICON>(LoadImageW(language, MAKEINTRESOURCEW(155), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  const auto alert = korla::gdi::PixelsOfIcon(alertIcon);
  DestroyIcon(alertIcon);
  FreeLibrary(language);
  ASSERT_TRUE(alert);
  ASSERT_NE(normal, *alert);

  // A toner status leaves the icon; a changed status of another class turns it.
  ASSERT_TRUE(source_->Printer(u"P1") && source_->Code(10001));
  ASSERT_TRUE(WaitForValue(u"P1", u"Status", u"128"));
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_EQ(OurIcon()->picture, normal);
  ASSERT_TRUE(source_->Code(40021));
  EXPECT_TRUE(automation::WaitFor([&] { return OurIcon() && OurIcon()->picture == *alert; }, kPatience));

  // Hidden into the tray (the modal loop shows the 0-by-0 window at first),
  // the window comes back with a double click on the icon.
  PostMessageW(monitor, korla::sm::WM_MONITOR_HIDE, 0, 0);
  ASSERT_TRUE(automation::Settle(monitor));
  EXPECT_FALSE(IsWindowVisible(monitor));
  ASSERT_TRUE(korla::shell::ClickTrayIcon(OurIcon()->window, 129, korla::shell::TrayClick::kDouble));
  EXPECT_TRUE(automation::WaitFor([&] { return IsWindowVisible(monitor) != FALSE; }, kPatience));
}

}  // namespace
