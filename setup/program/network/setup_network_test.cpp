// The network search and printer list pages of setup.exe as a person meets
// them: the program runs inside the pc of test hosts whose printers answer
// SLP (korla-slp-responder) or SNMP (korla-snmp-agent); what Next chose is
// read from the install page's debug line.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/devices/usb_printer.h"
#include "platform/devices/wireless_fixture.h"
#include "Nimbrel/product_monitor_test_support.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/net/testing/test_hosts.h"
#include "platform/shell/command_processor_install.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/testing/machine_snapshot.h"
#include "platform/testing/spawn.h"
#include "setup/operations/local_network.h"
#include "setup/program/install/install_checks.h"
#include "setup/program/setup_app_fixture.h"
#include "setup/program/uninstall/uninstall_driving.h"
#include "setup/program/uninstall/uninstall_remains.h"

namespace setup::testing {
namespace {

using korla::testing::TestHosts;

constexpr int kNetwork = 1012, kNewNetwork = 1013;
constexpr int kProgress = 1017;
constexpr int kPrinters = 1026, kByHostName = 1053, kRefresh = 1022, kTyped = 1030, kAddress = 1054;
constexpr int kBack = 1019, kNext = 1020;
const std::string kProductOid = ".1.3.6.1.4.1.64210.2.7";
const std::string kDeviceId = "MFG:KORLA;MDL:QX-T7730N Series;";

// Four printer hosts beside a machine.
class PrinterHosts : public korla::testing::NetworkTest {
 protected:
  PrinterHosts() : NetworkTest(4) {}
  korla::testing::TempMachine machine_;
};

class SetupNetworkTest : public SetupAppTestOn<PrinterHosts> {
 protected:
  void UseSnmp() { EditConfig("<Nettype>0</Nettype>", "<Nettype>1</Nettype>"); }
  void StartPeer(int printer, const char* program, std::vector<std::string> options) {
    options.insert(options.begin(), std::string(KORLA_BIN_DIR "/") + program);
    ASSERT_GT(hosts().Start("printer" + std::to_string(printer), options), 0);
  }
  void StartSlpPrinter(int printer, const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> options = {"--name", name, "--device-id", kDeviceId, "--reply-size", "100"};
    options.insert(options.end(), more.begin(), more.end());
    StartPeer(printer, "korla-slp-responder", options);
  }
  void StartSnmpPrinter(int printer) {
    StartPeer(printer, "korla-snmp-agent", {"--long-lengths", "--sys-object-id", kProductOid, "--sys-name", "KORLA QX-T7730N Series"});
  }
  // Moves printer n from the segment's addresses to a link-local one, from
  // which it still answers the pc.
  void MakeLinkLocal(int printer, bool answersPing) {
    const std::string host = "printer" + std::to_string(printer);
    const std::string address = "169.254.0." + std::to_string(20 + printer);
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"/usr/sbin/ip", "addr", "del", TestHosts::PrinterAddress(printer) + "/24", "dev", "eth0"},
             {"/usr/sbin/ip", "addr", "add", address + "/16", "dev", "eth0"},
             {"/usr/sbin/ip", "route", "add", "192.0.2.0/24", "dev", "eth0", "src", address}}) {
      ASSERT_EQ(hosts().Run(host, command), 0);
    }
    if (!answersPing) {
      ASSERT_EQ(hosts().Run(host, {"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"}), 0);
    }
    hosts().Run("pc", {"/usr/sbin/ip", "route", "add", "169.254.0.0/16", "dev", TestHosts::kPcInterface});
  }
  static bool Visible(HWND frame, int id) {
    const auto control = automation::ReadControl(frame, id);
    return control && control->visible;
  }
  static bool Enabled(HWND frame, int id) { return IsWindowEnabled(automation::ReadControl(frame, id)->handle); }
  // Starts setup, chooses a printer on the network and waits for the search page.
  HWND StartSearch() {
    setup_ = Start(u"");
    HWND frame = ChoicePageOf(setup_);
    if (!frame || !ChooseNetwork(frame)) return nullptr;
    return frame;
  }
  bool ChooseNetwork(HWND frame) {
    return automation::Click(frame, kNetwork) && automation::Click(frame, kInstallButton) &&
           automation::WaitFor([&] { return Visible(frame, kProgress); });
  }
  // Waits for the printer list page after a search; its rows' cells.
  std::vector<std::vector<std::u16string>> ListedPrinters(HWND frame) {
    // A search takes 6 s of machine time at the least.
    EXPECT_TRUE(automation::WaitFor([&] { return Visible(frame, kPrinters); }, 60000));
    EXPECT_TRUE(automation::Settle(frame));
    return automation::ReadControl(frame, kPrinters)->cells;
  }
  static HWND ListOf(HWND frame) { return automation::ReadControl(frame, kPrinters)->handle; }
  // Clicks row `row`'s check box, or its cell in column 1.
  static bool ClickRow(HWND frame, int row, int column = 0) {
    const POINT at{column == 0 ? 8 : 220, 20 + 17 * row + 8};
    return automation::ClickAt(ListOf(frame), at) && automation::Settle(frame);
  }
  // Printers 1 to 3 answer the search as "Segment", "Answering" and
  // "Silent"; setup searches, and each printer it lists is given as its name
  // and address.
  std::set<std::u16string> ListedBySearch() {
    StartSlpPrinter(1, "Segment");
    StartSlpPrinter(2, "Answering");
    StartSlpPrinter(3, "Silent");
    HWND frame = StartSearch();
    EXPECT_NE(frame, nullptr);
    std::set<std::u16string> found;
    if (!frame) return found;
    for (const auto& row : ListedPrinters(frame)) found.insert(row[2] + u" " + row[1]);
    return found;
  }
  // What the install page was given: one line per chosen printer.
  std::vector<std::string> ChosenPrinters() {
    EXPECT_TRUE(WaitForDebugText("install: model"));
    std::vector<std::string> chosen;
    std::istringstream log(DebugLog());
    for (std::string line; std::getline(log, line);)
      if (line.rfind("install: printer ", 0) == 0) chosen.push_back(line.substr(17));
    return chosen;
  }

  HANDLE setup_ = nullptr;
};

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST_F(SetupNetworkTest, TheListShowsAfterSixSecondsNamingEachPrinterOnceAboveTheInstalledOnes) {
  ASSERT_TRUE(nimbrel::testing::AddPrinterOnPort(std::u16string(kModel) + u" 0003", u"LPT1:"));
  StartSlpPrinter(1, "Office");
  StartSlpPrinter(2, "Desk");
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  const DWORD shown = GetTickCount();
  EXPECT_FALSE(automation::ClickCloseBox(frame)) << "searching: the close box is grey";
  EXPECT_FALSE(automation::WaitFor([&] { return Visible(frame, kPrinters); }, 5900)) << "the list came sooner than 6 s";
  auto rows = ListedPrinters(frame);
  EXPECT_GE(GetTickCount() - shown, 5900u);
  // Each printer answered every request of the search: listed once.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  ASSERT_EQ(rows.size(), 2u);
  const std::set<std::u16string> names = {rows[0][0], rows[1][0]};
  EXPECT_EQ(names, (std::set<std::u16string>{std::u16string(kModel) + u" 0004", std::u16string(kModel) + u" 0005"}));
  EXPECT_EQ(rows[0][1], Wide(TestHosts::PrinterAddress(1)));
  EXPECT_EQ(rows[0][2], u"Office");
  EXPECT_EQ(rows[1][1], Wide(TestHosts::PrinterAddress(2)));
  EXPECT_EQ(automation::ReadControl(frame, kPrinters)->checks, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED}));
  EXPECT_TRUE(Enabled(frame, kNext));
  EXPECT_TRUE(Visible(frame, kByHostName));

  // Back to the choice page and a second search.
  ASSERT_TRUE(automation::Click(frame, kBack));
  ASSERT_TRUE(automation::WaitFor([&] { return Visible(frame, kInstallButton); }));
  ASSERT_TRUE(ChooseNetwork(frame));
  EXPECT_EQ(ListedPrinters(frame).size(), 2u);
}

TEST_F(SetupNetworkTest, NextHandsTheTickedPrintersByAddressOrHostNameToTheInstall) {
  StartSlpPrinter(1, "Office");
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(ListedPrinters(frame).size(), 1u);
  KeepPicture(frame, "network-printers-enus.png");
  // The address cell opens the printer's page.
  ASSERT_TRUE(ClickRow(frame, 0, 1));
  EXPECT_TRUE(WaitForDebugText("ShellExecute open http://" + TestHosts::PrinterAddress(1)));
  // Unticked, Next waits for a tick.
  ASSERT_TRUE(ClickRow(frame, 0));
  EXPECT_FALSE(Enabled(frame, kNext));
  ASSERT_TRUE(ClickRow(frame, 0));
  EXPECT_TRUE(Enabled(frame, kNext));
  ASSERT_TRUE(automation::Check(frame, kByHostName, BST_CHECKED));
  ASSERT_TRUE(automation::Click(frame, kNext));
  EXPECT_EQ(ChosenPrinters(), (std::vector<std::string>{"KORLA QX-T7730N Series 0000 address Office port "}));
  EXPECT_FALSE(automation::ClickCloseBox(frame)) << "installing: the close box is grey";
}

// A link-local printer is pinged, and stays only when it answers, unless the
// computer's first adapter is IPv6-only: then every one found stays.
class LinkLocalPrinterTest : public SetupNetworkTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Leaves lan0, the pc's first adapter, with its IPv6 addresses alone: the
  // printers' ports, the IPv4 address and its routes move to a second
  // bridge, whose interface index comes after lan0's.
  void MoveIpv4ToSecondBridge() {
    std::vector<std::vector<std::string>> commands = {{"/usr/sbin/ip", "link", "add", "lan1", "type", "bridge", "mcast_snooping", "0"},
                                                      {"/usr/sbin/ip", "link", "set", "lan1", "addrgenmode", "none"},
                                                      {"/usr/sbin/ip", "link", "set", "lan1", "up"}};
    for (int printer = 1; printer <= 4; ++printer)
      commands.push_back({"/usr/sbin/ip", "link", "set", "p" + std::to_string(printer), "master", "lan1"});
    commands.push_back({"/usr/sbin/ip", "addr", "del", std::string(TestHosts::kPcAddress) + "/24", "dev", TestHosts::kPcInterface});
    commands.push_back({"/usr/sbin/ip", "addr", "add", std::string(TestHosts::kPcAddress) + "/24", "dev", "lan1"});
    commands.push_back({"/usr/sbin/ip", "route", "replace", "default", "via", "192.0.2.254", "dev", "lan1"});
    commands.push_back({"/usr/sbin/ip", "route", "replace", "169.254.0.0/16", "dev", "lan1"});
    for (const auto& command : commands) ASSERT_EQ(hosts().Run("pc", command), 0);
  }
};

TEST_P(LinkLocalPrinterTest, StaysWhenItAnswersAPingOrTheFirstAdapterIsIpv6Only) {
  const bool ipv6Only = GetParam();
  MakeLinkLocal(2, true);
  MakeLinkLocal(3, false);
  if (ipv6Only) MoveIpv4ToSecondBridge();
  ASSERT_EQ(IsIpv6OnlyAdapter(), ipv6Only);
  const std::set<std::u16string> found = ListedBySearch();
  std::set<std::u16string> expected = {u"Segment " + Wide(TestHosts::PrinterAddress(1)), u"Answering 169.254.0.22"};
  if (ipv6Only) expected.insert(u"Silent 169.254.0.23");
  EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(FirstAdapter, LinkLocalPrinterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ipv6Only" : "WithIpv4"; });

// The computer itself has only a link-local address: every printer found
// must answer a ping, whatever its address, and each ping is reported.
TEST_F(SetupNetworkTest, OnALinkLocalComputerEveryPrinterMustAnswerAPing) {
  const std::string pc = "169.254.0.1";
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"/usr/sbin/ip", "addr", "del", std::string(TestHosts::kPcAddress) + "/24", "dev", TestHosts::kPcInterface},
           {"/usr/sbin/ip", "addr", "add", pc + "/16", "dev", TestHosts::kPcInterface},
           {"/usr/sbin/ip", "route", "add", "192.0.2.0/24", "dev", TestHosts::kPcInterface, "src", pc}}) {
    ASSERT_EQ(hosts().Run("pc", command), 0);
  }
  // Printer 1 keeps its segment address and answers the search, but no ping.
  ASSERT_EQ(hosts().Run("printer1", {"/usr/sbin/ip", "route", "add", "169.254.0.0/16", "dev", "eth0"}), 0);
  ASSERT_EQ(hosts().Run("printer1", {"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"}), 0);
  MakeLinkLocal(2, true);
  MakeLinkLocal(3, false);
  EXPECT_EQ(ListedBySearch(), (std::set<std::u16string>{u"Answering 169.254.0.22"}));
  std::map<std::string, int> pings;
  std::istringstream log(DebugLog());
  for (std::string line; std::getline(log, line);)
    if (line == "ping error" || line == "ping sucess") ++pings[line];
  EXPECT_EQ(pings, (std::map<std::string, int>{{"ping error", 2}, {"ping sucess", 1}}));
}

TEST_F(SetupNetworkTest, AnIpv6PrinterIsFoundUnlessTheSearchIsBySnmpAndItsAddressIsNoLink) {
  // A printer without an IPv4 address answers only the IPv6 search.
  ASSERT_EQ(hosts().Run("printer1", {"/usr/sbin/ip", "addr", "del", TestHosts::PrinterAddress(1) + "/24", "dev", "eth0"}), 0);
  StartSlpPrinter(1, "Six", {"--address", TestHosts::PrinterAddress6(1)});
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  const auto rows = ListedPrinters(frame);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::u16string>{std::u16string(kModel) + u" 0000", Wide(TestHosts::PrinterAddress6(1)), u"Six"}));
  ASSERT_TRUE(ClickRow(frame, 0, 1));
  EXPECT_EQ(DebugLog().find("ShellExecute open"), std::string::npos) << "an IPv6 address is no link";
  TerminateProcess(setup_, 0);
  EXPECT_EQ(ExitCode(setup_), 0u);

  UseSnmp();
  frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(ListedPrinters(frame).empty());
  EXPECT_FALSE(Enabled(frame, kNext));
}

// The frame's picture and its shown page's size; the frame fits its page
// when the two differ by the frame's borders and caption alone.
struct FrameAndPage {
  LONG frameWidth = 0, frameHeight = 0, pageWidth = 0, pageHeight = 0;
  LONG Extra(bool wide) const { return wide ? frameWidth - pageWidth : frameHeight - pageHeight; }
};
FrameAndPage MeasureFrame(HWND frame) {
  FrameAndPage measured;
  const auto picture = korla::user::testing::DecodePicture(automation::TakePicture(frame).png);
  measured.frameWidth = picture.width;
  measured.frameHeight = picture.height;
  for (const auto& control : automation::ReadControls(frame))
    if (control.className == u"#32770" && control.visible) {
      measured.pageWidth = control.rect.right - control.rect.left;
      measured.pageHeight = control.rect.bottom - control.rect.top;
    }
  return measured;
}

// The printer list page is larger than the search page: the frame grows to
// it when it shows, and fits it again when the user has moved the frame.
TEST_F(SetupNetworkTest, TheFrameGrowsToThePrinterListWhenShownAndAfterAMove) {
  // A person's clock: the search page stays its six seconds, long enough to
  // be measured on a busy host, and shows a moment after its progress bar.
  auto facts = Facts();
  facts.timeScale = 1;
  SetFacts(facts);
  UseSnmp();
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  FrameAndPage searching;
  ASSERT_TRUE(automation::WaitFor([&] { return (searching = MeasureFrame(frame)).pageWidth > 0; }, automation::HangGuard()));
  ListedPrinters(frame);
  const FrameAndPage listing = MeasureFrame(frame);
  ASSERT_GT(listing.pageWidth, searching.pageWidth);
  ASSERT_GT(listing.pageHeight, searching.pageHeight);
  EXPECT_EQ(listing.Extra(true), searching.Extra(true));
  EXPECT_EQ(listing.Extra(false), searching.Extra(false));

  // Another program shrinks the frame around the page; then the user drags
  // it by its caption, above the client area, and the frame fits its page
  // again when the move ends.
  ASSERT_TRUE(SetWindowPos(frame, nullptr, 0, 0, listing.frameWidth - 40, listing.frameHeight - 30,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  ASSERT_TRUE(automation::Settle(frame));
  const FrameAndPage shrunk = MeasureFrame(frame);
  ASSERT_EQ(shrunk.Extra(true), searching.Extra(true) - 40);
  ASSERT_EQ(shrunk.Extra(false), searching.Extra(false) - 30);
  ASSERT_TRUE(automation::Drag(frame, POINT{60, -8}, POINT{90, 12}));
  ASSERT_TRUE(WaitForDebugText("OnExitSizeMove"));
  ASSERT_TRUE(automation::Settle(frame));
  const FrameAndPage moved = MeasureFrame(frame);
  EXPECT_EQ(moved.Extra(true), searching.Extra(true));
  EXPECT_EQ(moved.Extra(false), searching.Extra(false));
}

TEST_F(SetupNetworkTest, AnEmptyRefreshTellsOfTheFirewall) {
  UseSnmp();
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(ListedPrinters(frame).empty());
  ASSERT_TRUE(automation::Click(frame, kRefresh));
  HWND box = nullptr;
  ASSERT_TRUE(automation::WaitFor([&] {
    box = MessageBoxOf(setup_);
    const auto content = box ? automation::ReadMessageBox(box) : std::nullopt;
    return content && content->text.find(u"Firewall") != std::u16string::npos;
  }));
  const auto content = automation::ReadMessageBox(box);
  EXPECT_EQ(content->text, u"Please turn off the Firewall if you have turned on，cause software may couldn't found the printer.");
  EXPECT_EQ(content->caption, u"Printer Series");
  EXPECT_EQ(content->flags & (MB_ICONMASK | MB_RTLREADING), 0u);
  ASSERT_TRUE(automation::AnswerMessageBox(box, IDOK));
}

TEST_F(SetupNetworkTest, NoKeyEndsTheRefreshBeforeItsSearchHasEnded) {
  StartSlpPrinter(1, "Office");
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(ListedPrinters(frame).size(), 1u);
  ASSERT_TRUE(automation::Click(frame, kRefresh));
  HWND popup = WindowOf(setup_, u"#32770");
  ASSERT_NE(popup, nullptr);
  // Pressed while the search runs: ended early, the pop-up would let the
  // page read the list the search is still filling.
  for (WORD key : {VK_ESCAPE, VK_RETURN, VK_SPACE}) EXPECT_TRUE(automation::PressKey(popup, key));
  ASSERT_TRUE(automation::WaitFor([&] { return !IsWindow(popup); }, kEventTimeout));
  ASSERT_TRUE(automation::Settle(frame, kEventTimeout));
  const auto rows = automation::ReadControl(frame, kPrinters)->cells;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], Wide(TestHosts::PrinterAddress(1)));
  for (const auto& w : automation::ListWindows())
    EXPECT_FALSE(w.processId == GetProcessId(setup_) && w.visible && w.className == u"#32770") << "a box over the list";
}

TEST_F(SetupNetworkTest, SnmpPrintersGetPnetPortsCountedByTheirRows) {
  UseSnmp();
  for (const char16_t* port : {u"PNET001", u"PNET002", u"PNET003"}) {
    ASSERT_TRUE(nimbrel::testing::AddStandardTcpPort(port));
  }
  for (int printer = 1; printer <= 3; ++printer) StartSnmpPrinter(printer);
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  const auto rows = ListedPrinters(frame);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(Visible(frame, kByHostName)) << "SNMP gives no host names";
  ASSERT_TRUE(ClickRow(frame, 2));
  ASSERT_TRUE(automation::Click(frame, kNext));
  auto line = [&](int row, const char* port) {
    return korla::text::Utf16ToUtf8(rows[static_cast<std::size_t>(row)][0] + u" address " + rows[static_cast<std::size_t>(row)][1]) +
           " port " + port;
  };
  EXPECT_EQ(ChosenPrinters(), (std::vector<std::string>{line(0, "PNET004"), line(2, "PNET006")}));
}

TEST_F(SetupNetworkTest, ATypedAddressOrHostNameIsInstalledWhenValid) {
  UseSnmp();
  ASSERT_TRUE(nimbrel::testing::AddStandardTcpPort(u"PNET001"));
  HWND frame = StartSearch();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(ListedPrinters(frame).empty());
  ASSERT_TRUE(automation::Click(frame, kTyped));
  EXPECT_FALSE(Enabled(frame, kPrinters));
  EXPECT_FALSE(Enabled(frame, kRefresh));
  const struct {
    std::u16string_view text;
    bool next;
  } cases[] = {{u"192.168.1.10", true}, {u"255.255.255.255", false}, {u"12345", false}, {u"printer-01", true},
               {u"printer-01-second", false}, {u"2001:db8::20", true}, {u"", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(automation::SetText(frame, kAddress, c.text));
    ASSERT_TRUE(automation::Settle(frame));
    EXPECT_EQ(Enabled(frame, kNext), c.next) << korla::text::Utf16ToUtf8(c.text);
  }
  // Typed characters arrive; a pressed Space or Enter does nothing.
  ASSERT_TRUE(automation::SetText(frame, kAddress, u""));
  ASSERT_TRUE(automation::Click(frame, kAddress));
  ASSERT_TRUE(automation::Type(frame, u"prn"));
  ASSERT_TRUE(automation::PressKey(frame, VK_SPACE));
  ASSERT_TRUE(automation::PressKey(frame, VK_RETURN));
  ASSERT_TRUE(automation::Type(frame, u"-s7m%"));
  ASSERT_TRUE(automation::Settle(frame));
  EXPECT_EQ(automation::ReadControl(frame, kAddress)->text, u"prn-s7m%");
  EXPECT_FALSE(Enabled(frame, kNext));
  ASSERT_TRUE(automation::SetText(frame, kAddress, u"prn-s7m"));
  ASSERT_TRUE(automation::Settle(frame));
  KeepPicture(frame, "network-typed-address-enus.png");
  ASSERT_TRUE(automation::Click(frame, kNext));
  EXPECT_EQ(ChosenPrinters(), (std::vector<std::string>{"KORLA QX-T7730N Series 0000 address prn-s7m port PNET002"}));
}

TEST_F(SetupNetworkTest, TheSearchPageInEnglishAndSimplifiedChinese) {
  // A slow clock: the bar's first step comes five seconds after the page.
  auto facts = Facts();
  facts.timeScale = 5;
  SetFacts(facts);
  const struct {
    std::u16string arguments;
    const char* picture;
  } cases[] = {{u"", "network-search-enus.png"}, {u"-install -Languange Simplified_Chinese", "network-search-zhcn.png"}};
  for (const auto& c : cases) {
    setup_ = Start(c.arguments);
    HWND frame = FrameOf(setup_);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(automation::WaitFor([&] { return Visible(frame, kInstallButton); }));
    ASSERT_TRUE(ChooseNetwork(frame));
    EXPECT_EQ(automation::ReadControl(frame, kProgress)->position, 0);
    KeepPicture(frame, c.picture);
    TerminateProcess(setup_, 0);
    EXPECT_EQ(ExitCode(setup_), 0u);
  }
}

TEST_F(SetupNetworkTest, TheSimplifiedChineseListPage) {
  StartSlpPrinter(1, "Office");
  setup_ = Start(u"-install -Languange Simplified_Chinese");
  HWND frame = FrameOf(setup_);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::WaitFor([&] { return Visible(frame, kInstallButton); }));
  ASSERT_TRUE(ChooseNetwork(frame));
  ASSERT_EQ(ListedPrinters(frame).size(), 1u);
  EXPECT_EQ(automation::ReadControl(frame, kNext)->text, u"下一步");
  KeepPicture(frame, "network-printers-zhcn.png");
}

}  // namespace
}  // namespace setup::testing

namespace setup::testing {
namespace {

// The real Wi-Fi program: its wizard puts a USB printer on the office
// network, and the installer then finds it there.
TEST_F(SetupNetworkTest, ANewNetworkRunsTheWifiProgramAndThenFindsThePrinter) {
  for (const char* file : {"Aerobind.exe", "Aeroglotenus.dll"})
    ASSERT_TRUE(korla::kernel::InstallProgram(std::string(KORLA_BIN_DIR "/") + file, PackagePath(u"x64\\" + Wide(file))));
  WriteFile(PackagePath(u"x64\\wifi.ini"), "USB\\VID_ABCD 1\r\n");
  ASSERT_TRUE(korla::devices::WriteWirelessSettings(korla::devices::testing::SampleWirelessSettings()));
  StartPeer(1, "korla-snmp-agent", {});
  StartSlpPrinter(1, "Office");
  korla::devices::UsbPrinterSpec spec;
  spec.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\1";
  spec.portNumber = 7;
  const int usbPrinter = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec, "address=" + TestHosts::PrinterAddress(1) + "\n");
  ASSERT_GT(usbPrinter, 0);

  setup_ = Start(u"");
  HWND frame = ChoicePageOf(setup_);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::Click(frame, kNewNetwork));
  // The installer waits for the program inside Install: the click is not done before the program ends.
  automation::Click(frame, kInstallButton);
  HWND wizard = automation::WaitForWindow(nullptr, u"KORLA QX-T7730N Series Wireless Setup", 300000);
  ASSERT_NE(wizard, nullptr);
  DWORD wizardProcess = 0;
  GetWindowThreadProcessId(wizard, &wizardProcess);
  processes_.push_back(OpenProcess(PROCESS_ALL_ACCESS, FALSE, wizardProcess));
  EXPECT_FALSE(IsWindowVisible(frame)) << "the installer hides while the wizard runs";
  constexpr int kList = 1000, kKey = 1003, kWizardNext = 1020, kHeading = 1024, kFinish = 1021;
  ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Office"}));
  ASSERT_TRUE(automation::Click(wizard, kWizardNext));
  ASSERT_TRUE(automation::Click(wizard, kKey));
  ASSERT_TRUE(automation::Type(wizard, u"secret12"));
  ASSERT_TRUE(automation::Click(wizard, kWizardNext));
  auto heading = [&] {
    for (const auto& control : automation::ReadControls(wizard))
      if (control.id == kHeading && !control.text.empty()) return control.text;
    return std::u16string();
  };
  ASSERT_TRUE(automation::WaitFor([&] { return !heading().empty(); }, 600000));
  EXPECT_EQ(heading(), u"Wireless connection succeeded");
  ASSERT_TRUE(automation::Click(wizard, kFinish));

  // The wizard told the installer: on to the search and the list.
  ASSERT_TRUE(automation::WaitFor([&] { return IsWindowVisible(frame) && Visible(frame, kProgress); }, automation::HangGuard()));
  const auto rows = ListedPrinters(frame);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], Wide(TestHosts::PrinterAddress(1)));
  EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(usbPrinter));
}

}  // namespace
}  // namespace setup::testing

namespace setup::testing {
namespace {

// A road of the install for a printer found on the network: the Windows
// version, how the search asks, and the monitor and port the printer gets.
struct NetworkRoad {
  const char* name;
  DWORD majorVersion, minorVersion, buildNumber;
  bool snmp;  // Nettype "1"
  std::u16string monitor;
  std::u16string port;
  bool multifunction = false;
  Items gone = {};     // what the install did not bring and the uninstaller took
  Items remains = {};  // what the install brought and the uninstaller left
};
void PrintTo(const NetworkRoad& road, std::ostream* out) { *out << road.name; }

// Installs a printer found on the network from the first page through
// search, list, Next, install and the finished page.
class SetupNetworkInstallTest : public SetupNetworkTest {
 protected:
  void SetUp() override {
    SetupNetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto facts = Facts();
    facts.timeScale = kInstallTimeScale;
    SetFacts(facts);
  }
  // Starts the raw print port of printer 1; its process.
  pid_t StartRawPort() { return hosts().Start("printer1", {KORLA_BIN_DIR "/korla-raw-port", "--out", Jobs().string(), "--address", "::"}); }
  std::filesystem::path Jobs() const { return machine_.root() / "jobs"; }
  // Searches, installs the one printer listed and follows the install page
  // to the finished page; the printer's row.
  std::vector<std::u16string> InstallTheFoundPrinter(InstallRun& run) {
    HWND frame = StartSearch();
    EXPECT_NE(frame, nullptr);
    if (!frame) return {};
    const auto rows = ListedPrinters(frame);
    EXPECT_EQ(rows.size(), 1u);
    if (rows.size() != 1) return {};
    EXPECT_TRUE(automation::Click(frame, kNext));
    EXPECT_TRUE(WaitForInstallPage(frame));
    run = FollowInstall(frame, setup_);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(ExitCode(setup_), 0u);
    return rows[0];
  }
};

// Each road to its finished page, then a test page printed on the new printer.
class SetupNetworkRoadTest : public SetupNetworkInstallTest, public ::testing::WithParamInterface<NetworkRoad> {
 protected:
  // The system, package and printer of the road.
  void PrepareRoad() {
    const NetworkRoad& road = GetParam();
    UseWindows(road.majorVersion, road.minorVersion, road.buildNumber);
    if (road.multifunction) {
      UsePackage(SETUP_MFP_PACKAGE_DIR);
      // The printer is also on USB: its web-server function must keep its driver.
      korla::devices::UsbPrinterSpec spec;
      spec.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
      spec.multifunction = true;
      usbPrinter_ = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec);
      ASSERT_GT(usbPrinter_, 0);
    }
    if (road.snmp) {
      UseSnmp();
      StartSnmpPrinter(1);
    } else {
      StartSlpPrinter(1, "Office");
    }
  }
  void TearDown() override {
    SetupNetworkInstallTest::TearDown();
    if (usbPrinter_ > 0) {
      EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(usbPrinter_));
    }
  }
  int usbPrinter_ = -1;  // the multifunction printer also on USB
};

// The record setup sends for a port of a printer at `address`: raw TCP to
// 9100; on the product's monitor with SNMP on, its community and device 1.
PORT_DATA_1 ExpectedPortRecord(const NetworkRoad& road, std::u16string_view address) {
  PORT_DATA_1 record{};
  korla::spooler::CopyField(record.sztPortName, road.port);
  record.dwVersion = 1;
  record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  record.cbSize = sizeof record;
  korla::spooler::CopyField(record.sztHostAddress, address);
  korla::spooler::CopyField(record.sztIPAddress, address);
  record.dwPortNumber = 9100;
  if (!road.snmp) {
    korla::spooler::CopyField(record.sztSNMPCommunity, u"marrow");
    record.dwSNMPEnabled = 1;
    record.dwSNMPDevIndex = 1;
  }
  return record;
}

// The multifunction parts of a network road: beside the printer a fax
// printer named after its number on a port of its own to the same address,
// the web-server INF copied into the store without a device, the fax INF
// moved there, the scanner package staged, and the scan parts.
void ExpectNetworkMultifunctionParts(const korla::testing::TempMachine& machine, const NetworkRoad& road, const std::u16string& printerName,
                                     const std::u16string& address, const std::string& log) {
  const std::u16string faxName = std::u16string(kFaxPrinter) + printerName.substr(printerName.size() - 5);
  EXPECT_EQ(faxName, u"KORLA QX-T7730N Fax 0000");
  const auto fax = PrinterPortAndDriver(faxName);
  ASSERT_TRUE(fax);
  EXPECT_EQ(fax->second, kFaxPrinter);
  EXPECT_EQ(DriverVersionOf(faxName), 0x0001'0000'0000'0000u) << "the fax INF's DriverVer 1.0.0.0";
  EXPECT_NE(fax->first, road.port);
  const auto faxPort = korla::spooler::LoadTcpPort(road.monitor, fax->first);
  ASSERT_TRUE(faxPort);
  NetworkRoad faxRoad = road;
  faxRoad.port = fax->first;
  const PORT_DATA_1 expected = ExpectedPortRecord(faxRoad, address);
  EXPECT_EQ(std::memcmp(&faxPort->config, &expected, sizeof expected), 0);
  EXPECT_TRUE(InfStaged(machine, u"EWS\\KVT30EWS.inf"));
  EXPECT_TRUE(std::filesystem::exists(machine.Host(std::u16string(kMultifunctionFolder) + u"EWS\\KVT30EWS.inf"))) << "copied, not moved";
  EXPECT_EQ(DriverInfOf(kWebServerId), u"") << "a network install updates no USB device";
  EXPECT_TRUE(InfStaged(machine, u"Fax\\KVT30fax.inf"));
  EXPECT_FALSE(std::filesystem::exists(machine.Host(std::u16string(kMultifunctionFolder) + u"Fax\\KVT30fax.inf")));
  EXPECT_TRUE(InfStaged(machine, u"x64\\Scan\\KVT30scan.inf"));
  ExpectScanPartsInstalled(machine, log);
}

TEST_P(SetupNetworkRoadTest, InstallsThePrinterOnItsPortAndPrints) {
  const NetworkRoad& road = GetParam();
  ASSERT_NO_FATAL_FAILURE(PrepareRoad());
  const pid_t rawPort = StartRawPort();
  ASSERT_GT(rawPort, 0);
  InstallRun run;
  const auto row = InstallTheFoundPrinter(run);
  ASSERT_EQ(row.size(), 3u);
  const std::u16string printerName = row[0], address = row[1];
  EXPECT_EQ(address, Wide(TestHosts::PrinterAddress(1)));

  ExpectProgress(run, DebugLog(), {3, 5, 10, 15, 25, 30, 40, 95, 100});
  ExpectProductInstalled(machine_);
  EXPECT_TRUE(HasMonitor(u"KORLA QX Language Monitor"));
  EXPECT_EQ(RegistryText(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors\\KORLA QX Print Processor",
                         u"Driver"),
            u"KVT30pp.dll");
  const auto printer = PrinterPortAndDriver(printerName);
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->first, road.port);
  EXPECT_EQ(printer->second, kModel);
  EXPECT_EQ(DriverVersionOf(printerName), 0x0001'0000'0000'0000u) << "the INF's DriverVer 1.0.0.0, as on the USB road";
  EXPECT_EQ(DefaultPrinter(), printerName);
  EXPECT_EQ(RegistryText(u"Software\\KORLA QX-T7730N Series", u"IP"), address);
  const auto port = korla::spooler::LoadTcpPort(road.monitor, road.port);
  ASSERT_TRUE(port);
  const PORT_DATA_1 expected = ExpectedPortRecord(road, address);
  EXPECT_EQ(std::memcmp(&port->config, &expected, sizeof expected), 0);
  if (!road.snmp) {
    EXPECT_EQ(korla::spooler::FieldText(port->ext.sztAddress), address);
    EXPECT_EQ(port->ext.dwIsIPv6, 0u);
  }
  if (road.multifunction) {
    EXPECT_TRUE(WaitForDebugText("push-scan monitor ran"));
    ExpectNetworkMultifunctionParts(machine_, road, printerName, address, DebugLog());
  }

  // A test page reaches the printer's raw port and reads back as pages.
  const auto printed = PrintTestPage(printerName);
  ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
  const std::string line = hosts().ReadLine(rawPort);
  const std::string job = (Jobs() / "job-1.prn").string();
  ASSERT_EQ(line.rfind("job " + job + " ", 0), 0u) << line;
  ExpectJobReadsAsPages(machine_, job);
}

// Each road undone: the uninstaller, started through its Uninstall entry,
// removes all, and the machine then differs from the one before the install
// only in what the uninstaller keeps.
TEST_P(SetupNetworkRoadTest, TheUninstallerThenLeavesOnlyWhatItKeeps) {
  const NetworkRoad& road = GetParam();
  ASSERT_NO_FATAL_FAILURE(PrepareRoad());
  ASSERT_TRUE(korla::shell::InstallCommandProcessor());
  const korla::testing::MachineSnapshot before = korla::testing::TakeSnapshot(machine_);
  InstallRun run;
  const auto row = InstallTheFoundPrinter(run);
  ASSERT_EQ(row.size(), 3u);

  HANDLE uninstaller = StartFromUninstallEntry(kModel);
  if (uninstaller) processes_.push_back(uninstaller);
  HWND frame = ListPageOf(uninstaller);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(automation::ReadControl(frame, kPrinterList)->cells, (std::vector<std::vector<std::u16string>>{{row[0], road.port}}));
  EXPECT_EQ(RemoveAllToTheEnd(frame, uninstaller, IDCANCEL), (std::vector<int>{5, 20, 30, 40, 50, 60, 75, 80, 100}));
  ASSERT_TRUE(BatchDone(machine_));

  const Items unexpected = UnexpectedChanges(before, korla::testing::TakeSnapshot(machine_), road.gone, road.remains);
  EXPECT_TRUE(unexpected.empty()) << Lines(unexpected);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SetupNetworkRoadTest,
    ::testing::Values(NetworkRoad{"Windows10SlpProductMonitor", 10, 0, 19045, false, u"KORLA QX TCP/IP Port", u"IPP_192.0.2.20_1", false, {},
                                  Joined({kCommonRemains, kSystemKeyParents, kPrintProcessor, kPrinterOnlyRegistryCopy})},
                      NetworkRoad{"Windows7SnmpStandardTcp", 6, 1, 7601, true, u"Standard TCP/IP Port", u"PNET001", false, {},
                                  Joined({kCommonRemains, kSystemKeyParents, kPrintProcessor, kPrinterOnlyRegistryCopy,
                                          StandardTcpPort("PNET001")})},
                      NetworkRoad{"Windows10SlpProductMonitorMultifunction", 10, 0, 19045, false, u"KORLA QX TCP/IP Port",
                                  u"IPP_192.0.2.20_1", true, kUninstalledMultifunctionUsbDevices,
                                  Joined({kCommonRemains, kPrintProcessor, kMultifunctionRemains, kEmptiedDriverStore, WebServerInfCopy("oem2")})}),
    [](const ::testing::TestParamInfo<NetworkRoad>& info) { return std::string(info.param.name); });

// The local printers' names.
std::vector<std::u16string> PrinterNames() {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<std::u16string> names;
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pPrinterName);
  return names;
}

// A multifunction package whose configuration names no fax or web-server
// parts: those steps do nothing and the rest of the install goes on.
TEST_F(SetupNetworkInstallTest, AMultifunctionPackageWithoutFaxOrWebServerEntriesInstallsNeither) {
  UseWindows(10, 0, 19045);
  UsePackage(SETUP_MFP_PACKAGE_DIR);
  for (const char* entry : {R"(<Infinpackage ID="FAX">Fax\KVT30fax.inf</Infinpackage>)", R"(<Infinpackage ID="EWS">EWS\KVT30EWS.inf</Infinpackage>)",
                            R"(<FaxInfo ID="KORLA QX-T7730N Series">USBPRINT\KORLAQX-T7730N_Fax</FaxInfo>)",
                            R"(<EWSHIDINFO ID="KORLA QX-T7730N Series">USB\VID_ABCD&amp;PID_0001&amp;MI_03</EWSHIDINFO>)",
                            R"(<FaxModel ID="KORLA QX-T7730N Series">KORLA QX-T7730N Fax</FaxModel>)",
                            R"(<source_dll ID="FaxDR">KVT30faxdr.dll</source_dll>)", R"(<source_dll ID="FaxUI">KVT30faxui.dll</source_dll>)",
                            "<faxdepfile>KVT30faxres.dll</faxdepfile>"})
    EditConfig(entry, "");
  StartSlpPrinter(1, "Office");
  InstallRun run;
  const auto row = InstallTheFoundPrinter(run);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(PrinterNames(), std::vector<std::u16string>{row[0]});
  EXPECT_FALSE(InfStaged(machine_, u"EWS\\KVT30EWS.inf"));
  EXPECT_FALSE(InfStaged(machine_, u"Fax\\KVT30fax.inf"));
  EXPECT_TRUE(std::filesystem::exists(machine_.Host(std::u16string(kMultifunctionFolder) + u"Fax\\KVT30fax.inf")));
  EXPECT_TRUE(InfStaged(machine_, u"x64\\Scan\\KVT30scan.inf"));
  EXPECT_TRUE(WaitForDebugText("push-scan monitor ran"));
  ExpectScanPartsInstalled(machine_, DebugLog());
}

// A printer whose raw port does not answer: the job stays spooled with why.
TEST_F(SetupNetworkInstallTest, AJobForAnUnreachablePrinterStaysSpooledWithItsError) {
  StartSlpPrinter(1, "Office");
  InstallRun run;
  const auto row = InstallTheFoundPrinter(run);
  ASSERT_EQ(row.size(), 3u);
  // korla-print tells that the job did not reach the printer.
  const auto printed = PrintTestPage(row[0]);
  EXPECT_EQ(printed.exitCode, 1) << printed.out << printed.err;
  HANDLE printer = nullptr;
  std::u16string name = row[0];
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DWORD needed = 0, count = 0;
  EnumJobsW(printer, 0, 9, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumJobsW(printer, 0, 9, 2, buffer.data(), needed, &needed, &count));
  ClosePrinter(printer);
  ASSERT_EQ(count, 1u);
  const auto* job = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  EXPECT_TRUE(job->Status & JOB_STATUS_ERROR);
  ASSERT_NE(job->pStatus, nullptr);
  EXPECT_NE(korla::text::Utf16ToUtf8(job->pStatus).find("Cannot connect to " + TestHosts::PrinterAddress(1)), std::string::npos)
      << korla::text::Utf16ToUtf8(job->pStatus);
}

}  // namespace
}  // namespace setup::testing
