// The wizard as a person uses it: Aerobind.exe started as the installer
// starts it, with the wireless stand-ins listing networks and a virtual USB
// printer, driven through the automation interface; a picture of each page
// is kept for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Aerobind/busy_port_test_support.h"
#include "Aerobind/complete_dlg.h"
#include "Aerobind/wizard_test_support.h"
#include "platform/devices/usb_printer.h"
#include "platform/devices/wireless_fixture.h"
#include "platform/kernel/process.h"
#include "platform/net/testing/winsock_network_test.h"
#include "platform/testing/package_layout.h"
#include "platform/user/automation.h"
#include "platform/user/message_filter.h"
#include "platform/win32.h"

namespace aerobind {
namespace {

namespace automation = korla::automation;
using korla::devices::UsbPrinterState;

// Machine milliseconds a start may take on a busy machine (the clock runs ten times as fast).
constexpr DWORD kStartTimeout = 300000;
constexpr char16_t kFolder[] = u"C:\\Program Files\\KORLA\\Wi-Fi";
const std::u16string kUsbId = u"USB\\VID_ABCD&PID_0001\\1";
// Frame controls, and the pages' (each page's controls are read through the frame).
constexpr int kBack = 1018, kCancel = 1019, kNext = 1020, kFinish = 1021, kPrint = 1022, kRefresh = 1023, kHeading = 1024;
constexpr int kPlaceholder = 1017;
// The result page's body text and what it says for each result.
constexpr int kBody = 1010;
constexpr char16_t kConnectedBody[] = u"The printer connects to the wireless network with the settings you gave.";
constexpr char16_t kUnreachableBody[] =
    u"The printer connects to the wireless network with the settings you gave. However, this computer cannot communicate "
    u"with the printer.";
constexpr char16_t kOfflineBody[] = u"Connect the printer to this computer with the supplied USB cable.";
constexpr char16_t kFailedBody[] =
    u"The printer cannot connect to the wireless network with the settings you gave.\n\rTo enter them again, click Back.";
constexpr int kList = 1000, kManual = 1026, kSsidEdit = 1002, kKey = 1003, kMode = 1009, kProgress = 1008;

// A window of the installer's class in this process, counting the finish messages it gets.
class InstallerWindow {
 public:
  InstallerWindow() {
    WNDCLASSW type{};
    type.lpfnWndProc = &Procedure;
    type.lpszClassName = kInstallerWindowClass;
    RegisterClassW(&type);
    window_ = CreateWindowExW(0, kInstallerWindowClass, u"Setup", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    finished_ = 0;
  }
  ~InstallerWindow() { DestroyWindow(window_); }
  static int Finished() { return finished_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WIFI_FINISHED && wParam == 0 && lParam == 0) ++finished_;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_;
  static inline int finished_ = 0;
};

class WizardTest : public korla::testing::WinsockNetworkTest {
 protected:
  void SetUp() override {
    WinsockNetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(korla::testing::LayOutFromPackage(kFolder, {"x64/Aerobind.exe", "x64/Aeroglotenus.dll", "x64/wifi.ini"}));
    // The Turkish module, which the package does not ship, for the Turkish pictures.
    ASSERT_TRUE(korla::kernel::InstallProgram(KORLA_BIN_DIR "/Aeroglottr.dll", Path(u"Aeroglottr.dll")));
    ASSERT_TRUE(korla::devices::WriteWirelessSettings(wireless_));
  }
  void TearDown() override {
    for (HANDLE process : processes_) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
    StopPrinter();
    WinsockNetworkTest::TearDown();
  }
  static std::u16string Path(std::u16string_view file) { return std::u16string(kFolder) + u"\\" + std::u16string(file); }

  void AttachPrinter(const std::string& settings) {
    korla::devices::UsbPrinterSpec spec;
    spec.usbInstanceId = kUsbId;
    spec.portNumber = 7;
    printer_ = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec, settings);
    ASSERT_GT(printer_, 0);
  }
  void StopPrinter() {
    if (printer_ > 0) {
      EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(printer_));
    }
    printer_ = -1;
  }
  UsbPrinterState PrinterState() { return korla::devices::ReadUsbPrinterState(kUsbId).value_or(UsbPrinterState{}); }

  // Starts the program as the installer does and waits for its wizard.
  HWND Start(const std::u16string& language = u"English") {
    process_ = testing::StartProgram(u"\"" + Path(u"Aerobind.exe") + u"\" \"Wi-Fi Setup\" " + language);
    if (!process_) return nullptr;
    processes_.push_back(process_);
    HWND found = nullptr;
    automation::WaitFor([&] {
      for (const auto& w : automation::ListWindows())
        if (w.processId == GetProcessId(process_) && w.visible && w.text == u"Wi-Fi Setup") found = w.handle;
      return found != nullptr;
    }, kStartTimeout);
    if (!found) {
      DWORD code = 0;
      GetExitCodeProcess(process_, &code);
      ADD_FAILURE() << "no wizard; exit code " << code;
      for (const auto& w : automation::ListWindows()) ADD_FAILURE() << std::string(w.text.begin(), w.text.end());
    }
    return found;
  }
  // Waits, handling this thread's messages, until the program has ended; a
  // busy machine may take long, so only the hang guard ends the wait.
  bool Ended() {
    return automation::WaitFor(
        [&] {
          MSG message;
          while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
          return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
        },
        automation::HangGuard());
  }
  // A control of the frame or of a page, the visible one where pages share
  // an id; for 1021, the frame's Finish button (the result page's picture has that id too).
  static automation::Control Read(HWND wizard, int id) {
    std::optional<automation::Control> found;
    for (const auto& control : automation::ReadControls(wizard))
      if (control.id == id && (id != kFinish || control.className == u"Button" || control.className == u"BUTTON") &&
          (!found || (control.visible && !found->visible)))
        found = control;
    return found.value_or(automation::Control{});
  }
  // Whether the result page's picture (its id is the Finish button's) shows.
  static bool PictureShown(HWND wizard) {
    for (const auto& control : automation::ReadControls(wizard))
      if (control.id == kFinish && control.className != u"Button" && control.className != u"BUTTON" && control.visible)
        return true;
    return false;
  }
  // Clicks the middle of a control of the wizard.
  static bool ClickMiddle(HWND wizard, int id) {
    const RECT rect = Read(wizard, id).rect;
    return automation::ClickAt(wizard, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  }
  // Clicks a column's header in the network list: the name over half its
  // width, security and signal over a quarter each.
  static bool ClickColumn(HWND wizard, int column) {
    const RECT list = Read(wizard, kList).rect;
    const int middles[] = {25, 62, 87};
    return automation::ClickAt(wizard, {list.left + (list.right - list.left) * middles[column] / 100, list.top + 8});
  }
  // The result page's heading once the attempt has ended.
  static std::u16string WaitForResult(HWND wizard) {
    automation::WaitFor([&] { return !Read(wizard, kHeading).text.empty(); }, 600000);
    return Read(wizard, kHeading).text;
  }
  // From page 1 to the end of an attempt with this network and key. The
  // heading line names only an outcome: it stays empty on the pages before.
  std::u16string Attempt(HWND wizard, const std::u16string& network, const std::u16string& key) {
    EXPECT_EQ(Read(wizard, kHeading).text, u"") << "the network list";
    EXPECT_TRUE(automation::ChooseItems(wizard, kList, {network}));
    EXPECT_TRUE(automation::Click(wizard, kNext));
    EXPECT_EQ(Read(wizard, kHeading).text, u"") << "the security page";
    EXPECT_TRUE(automation::Click(wizard, kKey));
    EXPECT_TRUE(automation::Type(wizard, key));
    EXPECT_TRUE(automation::Click(wizard, kNext));
    return WaitForResult(wizard);
  }

  korla::devices::WirelessSettings wireless_ = korla::devices::testing::SampleWirelessSettings();
  std::vector<HANDLE> processes_;
  HANDLE process_ = nullptr;
  int printer_ = -1;
};

// The language a run is made in, and the texts it shows.
struct Language {
  std::u16string argument;
  std::string suffix;  // of the pictures' names
  std::u16string none, succeeded;
};
const Language kEnglish{u"English", "enus", u"None", u"Wireless connection succeeded"};
// No Aeroglotzhcn.dll lies beside the program: its own resources are used.
const Language kBuiltInChinese{u"Simplified_Chinese", "zhcn", u"\u65E0", u"\u65E0\u7EBF\u8FDE\u63A5\u6210\u529F"};

void PrintTo(const Language& language, std::ostream* out) { *out << language.suffix; }

class WholeRunTest : public WizardTest, public ::testing::WithParamInterface<Language> {};

TEST_P(WholeRunTest, PutsThePrinterOnTheNetworkAndTellsTheInstaller) {
  const Language& language = GetParam();
  const auto picture = [&](const char* page) { return "wizard-" + std::string(page) + "-" + language.suffix + ".png"; };
  ASSERT_GT(hosts().Start("printer1", {KORLA_BIN_DIR "/korla-snmp-agent"}), 0);
  AttachPrinter("address=" + korla::testing::TestHosts::PrinterAddress(1) + "\n");
  InstallerWindow installer;
  HWND wizard = Start(language.argument);
  ASSERT_TRUE(wizard);

  // Page 1: the networks, the name column ascending; Next waits for a choice.
  const auto list = Read(wizard, kList);
  EXPECT_EQ(list.cells, (std::vector<std::vector<std::u16string>>{
                            {u"Cafe", language.none, u"40%"}, {u"Lab", u"WEP", u"100%"}, {u"Office", u"WPA/WPA2", u"80%"}}));
  EXPECT_TRUE(list.focused);
  EXPECT_FALSE(Read(wizard, kNext).enabled);
  EXPECT_TRUE(Read(wizard, kRefresh).visible);
  EXPECT_FALSE(Read(wizard, kPrint).visible);
  EXPECT_FALSE(Read(wizard, kBack).visible);
  ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Office"}));
  EXPECT_TRUE(Read(wizard, kNext).enabled);
  testing::KeepPicture(wizard, picture("page1"));

  // Page 2: the network's name and mode; Next once the key is long enough.
  ASSERT_TRUE(automation::Click(wizard, kNext));
  EXPECT_EQ(Read(wizard, kSsidEdit).text, u"Office");
  const auto mode = Read(wizard, kMode);
  EXPECT_EQ(mode.selection, 2);
  EXPECT_TRUE(Read(wizard, kBack).enabled);
  EXPECT_FALSE(Read(wizard, kNext).enabled);
  ASSERT_TRUE(automation::Type(wizard, u"secret12"));
  EXPECT_TRUE(Read(wizard, kNext).enabled);
  testing::KeepPicture(wizard, picture("page2"));

  // Pages 3 and 4: success.
  ASSERT_TRUE(automation::Click(wizard, kNext));
  EXPECT_EQ(WaitForResult(wizard), language.succeeded);
  EXPECT_TRUE(Read(wizard, kFinish).visible && Read(wizard, kFinish).enabled);
  for (int hidden : {kBack, kNext, kCancel, kPrint, kRefresh}) EXPECT_FALSE(Read(wizard, hidden).visible) << hidden;
  testing::KeepPicture(wizard, picture("page4"));
  const UsbPrinterState state = PrinterState();
  EXPECT_EQ(state.ssid, "Office");
  EXPECT_EQ(state.securityType, 2);
  EXPECT_EQ(state.key, "secret12");

  // The installer hears of the end; the program let the message through its
  // filter first (read before anything waits for the ended program, which
  // keeps its process until then).
  ASSERT_TRUE(automation::Click(wizard, kFinish));
  ASSERT_TRUE(automation::WaitFor([] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return InstallerWindow::Finished() > 0;
  }));
  EXPECT_EQ(korla::user::MessagesLetThrough(GetProcessId(process_)), std::vector<UINT>{WM_WIFI_FINISHED});
  EXPECT_TRUE(Ended());
  EXPECT_EQ(InstallerWindow::Finished(), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeRunTest, ::testing::Values(kEnglish, kBuiltInChinese),
                         [](const auto& info) { return info.param.suffix; });

// Page 3 holds its bar at the start while the clock runs too slowly for a
// wait to end: its pictures do not depend on how busy the machine is.
TEST_F(WizardTest, TheProgressPageStartsWithAnEmptyBar) {
  auto facts = korla::machine::GetFacts();
  facts.timeScale = 100;
  machine_.SetFacts(facts);
  AttachPrinter("");
  for (const Language& language : {kEnglish, kBuiltInChinese}) {
    HWND wizard = Start(language.argument);
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Cafe"}));
    ASSERT_TRUE(automation::Click(wizard, kNext));
    ASSERT_TRUE(automation::Click(wizard, kNext));
    EXPECT_TRUE(Read(wizard, kProgress).visible);
    EXPECT_EQ(Read(wizard, kProgress).position, 0);
    testing::KeepPicture(wizard, "wizard-page3-" + language.suffix + ".png");
    TerminateProcess(process_, 1);
  }
}

TEST_F(WizardTest, TheOutcomeFollowsThePrinter) {
  ASSERT_GT(hosts().Start("printer1", {KORLA_BIN_DIR "/korla-snmp-agent"}), 0);
  const struct {
    std::string printer;  // empty: none attached
    std::u16string heading;
    bool back, next, finish;
    const char16_t* body;
    bool picture;
    const char* failThreads = nullptr;  // the program's thread switch: threads made before the first failing one
  } cases[] = {
      {"", u"Wireless connection failed", false, true, false, kOfflineBody, true},
      {"replyCommand=129\n", u"Wireless connection failed", true, false, false, kFailedBody, false},
      {"address=" + korla::testing::TestHosts::PrinterAddress(1) + "\n", u"Wireless connection succeeded", false, false, true,
       kConnectedBody, false},
      {"address=" + std::string(korla::testing::TestHosts::kNobodyAddress) + "\naddress2=fe80::99\n",
       u"Wireless connection succeeded", false, false, true, kUnreachableBody, false},
      {"replyNever=1\n", u"Wireless connection failed", true, false, false, kFailedBody, false},
      // The watchdog starts, its worker cannot.
      {"address=" + std::string(korla::testing::TestHosts::kNobodyAddress) + "\n", u"Wireless connection failed", true,
       false, false, kFailedBody, false, "1"},
  };
  for (const auto& c : cases) {
    if (!c.printer.empty()) AttachPrinter(c.printer);
    if (c.failThreads) setenv("KORLA_FAIL_THREADS", c.failThreads, 1);
    HWND wizard = Start();
    unsetenv("KORLA_FAIL_THREADS");
    ASSERT_TRUE(wizard);
    EXPECT_EQ(Attempt(wizard, u"Office", u"secret12"), c.heading) << c.printer;
    EXPECT_EQ(Read(wizard, kBack).enabled, c.back) << c.printer;
    EXPECT_EQ(Read(wizard, kNext).enabled, c.next) << c.printer;
    EXPECT_EQ(Read(wizard, kFinish).enabled, c.finish) << c.printer;
    EXPECT_TRUE(Read(wizard, kCancel).enabled || c.finish) << c.printer;
    EXPECT_EQ(Read(wizard, kBody).text, c.body) << c.printer;
    EXPECT_EQ(PictureShown(wizard), c.picture) << c.printer;
    if (c.picture) testing::KeepPicture(wizard, "wizard-page4-offline-enus.png");
    EXPECT_EQ(Read(wizard, kProgress).position % 2, 0);
    EXPECT_EQ(PrinterState().ssid.empty(), c.printer.empty() || c.failThreads) << c.printer;
    TerminateProcess(process_, 1);
    StopPrinter();
  }
}

TEST_F(WizardTest, ARetryWhoseWatchdogCannotStartFailsRatherThanRepeatingTheLastOutcome) {
  // No printer: the first attempt (its watchdog and worker) finds it offline;
  // the retry's watchdog is the third thread, and it cannot be made.
  setenv("KORLA_FAIL_THREADS", "2", 1);
  HWND wizard = Start();
  unsetenv("KORLA_FAIL_THREADS");
  ASSERT_TRUE(wizard);
  EXPECT_EQ(Attempt(wizard, u"Office", u"secret12"), u"Wireless connection failed");
  ASSERT_TRUE(Read(wizard, kNext).enabled) << "offline: Next tries again";
  EXPECT_FALSE(Read(wizard, kBack).enabled);
  ASSERT_TRUE(automation::Click(wizard, kNext));
  EXPECT_EQ(WaitForResult(wizard), u"Wireless connection failed");
  EXPECT_TRUE(Read(wizard, kBack).enabled) << "the failure's buttons, not offline's";
  EXPECT_FALSE(Read(wizard, kNext).enabled);
  TerminateProcess(process_, 1);
}

TEST_F(WizardTest, NextRetriesAnOfflineAttemptAndBackAfterAFailureKeepsTheKey) {
  HWND wizard = Start();
  ASSERT_TRUE(wizard);
  EXPECT_EQ(Attempt(wizard, u"Office", u"secret12"), u"Wireless connection failed");
  ASSERT_EQ(Read(wizard, kBody).text, kOfflineBody);
  // The cable plugged in, Next sends the same settings again.
  AttachPrinter("address=" + std::string(korla::testing::TestHosts::kNobodyAddress) + "\n");
  ASSERT_TRUE(automation::Click(wizard, kNext));
  EXPECT_TRUE(automation::WaitFor([&] { return Read(wizard, kBody).text == kUnreachableBody; }, 600000));
  const UsbPrinterState state = PrinterState();
  EXPECT_EQ(state.ssid, "Office");
  EXPECT_EQ(state.key, "secret12");
  TerminateProcess(process_, 1);
  StopPrinter();

  // A printer that refuses: Back leads to the security page with the key still there.
  AttachPrinter("replyCommand=129\n");
  wizard = Start();
  ASSERT_TRUE(wizard);
  EXPECT_EQ(Attempt(wizard, u"Office", u"secret12"), u"Wireless connection failed");
  ASSERT_EQ(Read(wizard, kBody).text, kFailedBody);
  ASSERT_TRUE(automation::Click(wizard, kBack));
  EXPECT_TRUE(automation::WaitFor([&] { return Read(wizard, kKey).visible; }));
  EXPECT_EQ(Read(wizard, kKey).text, u"secret12");
  EXPECT_EQ(Read(wizard, kSsidEdit).text, u"Office");
  EXPECT_EQ(Read(wizard, kMode).selection, 2);
  EXPECT_TRUE(Read(wizard, kNext).enabled);
  EXPECT_EQ(Read(wizard, kHeading).text, u"");
}

// Whether the Close item of the wizard's window menu is enabled.
bool CloseEnabled(HWND wizard) {
  for (const auto& item : automation::ReadSystemMenu(wizard))
    if (item.id == SC_CLOSE) return item.enabled;
  return false;
}

TEST_F(WizardTest, TheFrameKeepsItsPagesWhileAnAttemptRuns) {
  AttachPrinter("replyNever=1\n");
  HWND wizard = Start();
  ASSERT_TRUE(wizard);
  // The pages lie over the placeholder as two edges and a caption would
  // place it: with the modal frame's border and caption, a pixel off.
  RECT frame{};
  ASSERT_TRUE(AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME));
  const RECT placeholder = Read(wizard, kPlaceholder).rect;
  const int dx = -frame.left - 2 * GetSystemMetrics(SM_CXEDGE);
  const int dy = -frame.top - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYEDGE);
  int pages = 0;
  for (const auto& control : automation::ReadControls(wizard))
    if (control.className == u"#32770") {
      ++pages;
      EXPECT_EQ(control.rect.left, placeholder.left + dx);
      EXPECT_EQ(control.rect.top, placeholder.top + dy);
      EXPECT_EQ(control.rect.right, placeholder.right + dx);
      EXPECT_EQ(control.rect.bottom, placeholder.bottom + dy);
    }
  EXPECT_EQ(pages, 4);
  EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(-1, 1));

  // Enter and Escape neither press a button nor close the wizard.
  ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Office"}));
  ASSERT_TRUE(automation::PressKey(wizard, VK_RETURN));
  ASSERT_TRUE(automation::PressKey(wizard, VK_ESCAPE));
  EXPECT_TRUE(Read(wizard, kList).visible);
  EXPECT_TRUE(CloseEnabled(wizard));
  ASSERT_TRUE(automation::Click(wizard, kNext));
  ASSERT_TRUE(automation::Click(wizard, kKey));
  ASSERT_TRUE(automation::Type(wizard, u"secret12"));
  ASSERT_TRUE(automation::Click(wizard, kNext));

  // Page 3: Close grayed, and a close from another program refused all the same.
  EXPECT_TRUE(Read(wizard, kProgress).visible);
  EXPECT_FALSE(CloseEnabled(wizard));
  EXPECT_FALSE(Read(wizard, kCancel).enabled);
  PostMessageW(wizard, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForResult(wizard), u"Wireless connection failed");
  EXPECT_EQ(WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(CloseEnabled(wizard));
  // The silent printer ran the watchdog out: 120 steps of 2 from 0, twice round the bar.
  EXPECT_EQ(Read(wizard, kProgress).position, 40);
  testing::KeepPicture(wizard, "wizard-page4-failed-enus.png");

  // After a failure the close box asks first.
  ASSERT_TRUE(automation::ClickCloseBox(wizard));
  HWND box = testing::WaitForMessageBox(process_, wizard);
  const auto question = automation::ReadMessageBox(box);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text, u"Do you really want to cancel the setup?");
  EXPECT_EQ(question->caption, u"");
  EXPECT_EQ(question->flags & (MB_ICONQUESTION | MB_OKCANCEL | MB_RTLREADING), static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  EXPECT_TRUE(Ended());
}

TEST_F(WizardTest, WithoutAnAdapterTheNameIsTypedAndFiltered) {
  wireless_.adapters.clear();
  wireless_.networks.clear();
  ASSERT_TRUE(korla::devices::WriteWirelessSettings(wireless_));
  HWND wizard = Start();
  ASSERT_TRUE(wizard);
  EXPECT_EQ(Read(wizard, kManual).check, static_cast<UINT>(BST_CHECKED));
  EXPECT_FALSE(Read(wizard, kList).visible);
  EXPECT_TRUE(Read(wizard, kPrint).visible);
  EXPECT_FALSE(Read(wizard, kRefresh).visible);
  EXPECT_FALSE(Read(wizard, kNext).enabled);
  EXPECT_TRUE(Read(wizard, kSsidEdit).focused);
  ASSERT_TRUE(automation::Type(wizard, u"Café net"));
  EXPECT_EQ(Read(wizard, kSsidEdit).text, u"Caf net");
  EXPECT_TRUE(Read(wizard, kNext).enabled);
  ASSERT_TRUE(automation::SetClipboardText(u"été"));
  ASSERT_TRUE(automation::PressKey(wizard, 'V', automation::kControl));
  EXPECT_EQ(Read(wizard, kSsidEdit).text, u"Caf net");
  testing::KeepPicture(wizard, "wizard-page1-manual-enus.png");
}

TEST_F(WizardTest, ABusyPortStopsThePrintedPageAndTheSettings) {
  AttachPrinter("");
  HWND wizard = Start();
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(automation::Check(wizard, kManual, BST_CHECKED));
  ASSERT_TRUE(automation::Click(wizard, kPrint));
  EXPECT_TRUE(automation::WaitFor([&] { return PrinterState().wifiPages == 1; }));

  // A job waits on the printer's port: neither the page nor the settings go.
  testing::AddPrinterWithJobs(u"Waiting", u"USB007", 1);
  const auto refused = [&](int button, const std::u16string& text) {
    ASSERT_TRUE(automation::Click(wizard, button));
    HWND box = testing::WaitForMessageBox(process_, wizard);
    const auto shown = automation::ReadMessageBox(box);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, text);
    EXPECT_EQ(shown->caption, u"");
    EXPECT_EQ(shown->flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OK));
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
  };
  refused(kPrint, u"The printer's port is busy, so the wireless information page cannot be printed now.");
  ASSERT_TRUE(ClickMiddle(wizard, kSsidEdit));
  ASSERT_TRUE(automation::Type(wizard, u"Office"));
  ASSERT_TRUE(automation::Click(wizard, kNext));
  refused(kNext, u"The printer's port is busy, so the printer cannot be set up now.");
  EXPECT_TRUE(Read(wizard, kMode).visible);
  EXPECT_FALSE(Read(wizard, kProgress).visible);
  const UsbPrinterState state = PrinterState();
  EXPECT_EQ(state.wifiPages, 1);
  EXPECT_EQ(state.ssid, "");
}

TEST_F(WizardTest, BoxesReadRightToLeftByTheSystemLocale) {
  const struct {
    LANGID locale;
    UINT flags;
  } cases[] = {{1033, 0}, {1025, MB_RTLREADING | MB_RIGHT}, {1037, MB_RTLREADING | MB_RIGHT}, {1036, 0}};
  for (const auto& c : cases) {
    auto facts = korla::machine::GetFacts();
    facts.systemLanguage = c.locale;
    machine_.SetFacts(facts);
    HWND wizard = Start();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(automation::Click(wizard, kCancel));
    HWND box = testing::WaitForMessageBox(process_, wizard);
    const auto question = automation::ReadMessageBox(box);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->caption, u"");
    EXPECT_EQ(question->flags & (MB_RTLREADING | MB_RIGHT), c.flags) << c.locale;
    if (c.locale == 1025) testing::KeepPicture(box, "cancel-question-arabic-locale.png");
    // Cancel keeps the wizard.
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDCANCEL));
    EXPECT_TRUE(Read(wizard, kList).visible);
    EXPECT_EQ(WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    TerminateProcess(process_, 1);
  }
}

TEST_F(WizardTest, TheListSortsByTheClickedColumnAndRefreshes) {
  HWND wizard = Start();
  ASSERT_TRUE(wizard);
  const RECT list = Read(wizard, kList).rect;
  const auto names = [&] {
    std::vector<std::u16string> shown;
    for (const auto& row : Read(wizard, kList).cells) shown.push_back(row[0]);
    return shown;
  };
  // A double click below the rows, with none chosen, does nothing.
  ASSERT_TRUE(automation::DoubleClickAt(wizard, {(list.left + list.right) / 2, list.bottom - 4}));
  EXPECT_TRUE(Read(wizard, kList).visible);
  EXPECT_FALSE(Read(wizard, kNext).enabled);

  const struct {
    int column;
    std::vector<std::u16string> order;
  } clicks[] = {
      {2, {u"Cafe", u"Office", u"Lab"}},  // signal ascending
      {2, {u"Lab", u"Office", u"Cafe"}},  // descending
      {0, {u"Cafe", u"Lab", u"Office"}},  // name ascending
      {1, {u"Cafe", u"Lab", u"Office"}},  // security ascending: None, WEP, WPA/WPA2
      {1, {u"Office", u"Lab", u"Cafe"}},
  };
  for (const auto& click : clicks) {
    ASSERT_TRUE(ClickColumn(wizard, click.column));
    EXPECT_EQ(names(), click.order) << click.column;
  }

  // Refresh lists what the adapters see now, sorted as before, and waits for a new choice.
  ASSERT_TRUE(ClickColumn(wizard, 0));
  using korla::devices::WirelessSecurity;
  wireless_.networks.push_back({0, "Hall", {0, 1, 2, 3, 4, 5}, -99, WirelessSecurity::kNone, {}, false});
  wireless_.networks.push_back({0, "Yard", {0, 1, 2, 3, 4, 6}, -70, WirelessSecurity::kWep, {}, false});
  wireless_.networks.push_back({1, "Caf\xE9", {0, 1, 2, 3, 4, 7}, -40, WirelessSecurity::kWpa, {}, false});
  ASSERT_TRUE(korla::devices::WriteWirelessSettings(wireless_));
  ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Office"}));
  ASSERT_TRUE(automation::Click(wizard, kRefresh));
  EXPECT_EQ(Read(wizard, kList).cells,
            (std::vector<std::vector<std::u16string>>{{u"Cafe", u"None", u"40%"},
                                                      {u"Hall", u"None", u"2%"},
                                                      {u"Lab", u"WEP", u"100%"},
                                                      {u"Office", u"WPA/WPA2", u"80%"},
                                                      {u"Yard", u"WEP", u"60%"}}));
  EXPECT_FALSE(Read(wizard, kNext).enabled);
}

TEST_F(WizardTest, WithTheTurkishModuleTheSignalLeadsAndSortsAsZero) {
  HWND wizard = Start(u"Turkish");
  ASSERT_TRUE(wizard);
  const std::vector<std::vector<std::u16string>> byName{
      {u"Cafe", u"Yok", u"%40"}, {u"Lab", u"WEP", u"%100"}, {u"Office", u"WPA/WPA2", u"%80"}};
  EXPECT_EQ(Read(wizard, kList).cells, byName);
  // Ascending, then descending by signal: every row counts 0, so none moves.
  for (int click = 0; click < 2; ++click) {
    ASSERT_TRUE(ClickColumn(wizard, 2));
    EXPECT_EQ(Read(wizard, kList).cells, byName) << click;
  }
}

TEST_F(WizardTest, TheKeyStaysForTheSameNetworkAndNoneSendsNoKey) {
  AttachPrinter("address=" + std::string(korla::testing::TestHosts::kNobodyAddress) + "\n");
  HWND wizard = Start();
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Office"}));
  ASSERT_TRUE(automation::Click(wizard, kNext));
  ASSERT_TRUE(automation::Type(wizard, u"secret12"));
  ASSERT_TRUE(automation::Click(wizard, kBack));

  // The same name but for its case, typed by hand: the key and WPA/WPA2 stay.
  ASSERT_TRUE(automation::Check(wizard, kManual, BST_CHECKED));
  EXPECT_TRUE(Read(wizard, kSsidEdit).focused);
  ASSERT_TRUE(automation::Type(wizard, u"OFFICE"));
  ASSERT_TRUE(automation::Click(wizard, kNext));
  EXPECT_EQ(Read(wizard, kSsidEdit).text, u"OFFICE");
  EXPECT_EQ(Read(wizard, kKey).text, u"secret12");
  EXPECT_EQ(Read(wizard, kMode).selection, 2);

  // Another network: the key is cleared, and the mode is the network's.
  ASSERT_TRUE(automation::Click(wizard, kBack));
  ASSERT_TRUE(automation::Check(wizard, kManual, BST_UNCHECKED));
  ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Lab"}));
  ASSERT_TRUE(automation::Click(wizard, kNext));
  EXPECT_EQ(Read(wizard, kKey).text, u"");
  EXPECT_EQ(Read(wizard, kMode).selection, 1);
  EXPECT_FALSE(Read(wizard, kNext).enabled);
  ASSERT_TRUE(automation::Type(wizard, u"k"));
  EXPECT_TRUE(Read(wizard, kNext).enabled);

  // None hides the key; only the name decides.
  ASSERT_TRUE(automation::ChooseItem(wizard, kMode, u"None"));
  EXPECT_FALSE(Read(wizard, kKey).visible);
  EXPECT_TRUE(Read(wizard, kNext).enabled);
  ASSERT_TRUE(automation::SetText(wizard, kSsidEdit, u""));
  EXPECT_FALSE(Read(wizard, kNext).enabled);
  ASSERT_TRUE(automation::SetText(wizard, kSsidEdit, u"Lab"));
  ASSERT_TRUE(automation::Click(wizard, kNext));
  EXPECT_EQ(WaitForResult(wizard), u"Wireless connection succeeded");
  const UsbPrinterState state = PrinterState();
  EXPECT_EQ(state.ssid, "Lab");
  EXPECT_EQ(state.securityType, 0);
  EXPECT_EQ(state.key, "");
}

}  // namespace
}  // namespace aerobind
