// The installed package as a person gets it: on each road and language the
// package is installed through setup.exe, then each program is reached the way
// Windows reaches it, from the files setup put there, and Remove all through
// the Uninstall entry leaves the machine as it was but for what it keeps.
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/stream_format.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/text.h"
#include "platform/shell/notify_icon.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/testing/spawn.h"
#include "platform/user/property_sheet.h"
#include "setup/acceptance/installed_machine.h"
#include "setup/program/uninstall/uninstall_driving.h"

namespace setup::acceptance {
namespace {

using korla::testing::TestHosts;
using korla::text::Utf16ToUtf8;
using korla::text::Utf8ToUtf16;
using testing::kEventTimeout;

constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
constexpr char16_t kProductMonitor[] = u"KORLA QX TCP/IP Port";

// Three pages of 3 x 2 inches, each with a black square.
constexpr char kThreePages[] =
    "%PDF-1.4\n"
    "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
    "2 0 obj <</Type/Pages/Kids[3 0 R 5 0 R 7 0 R]/Count 3>> endobj\n"
    "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 4 0 R>> endobj\n"
    "4 0 obj <</Length 26>> stream\n0 0 0 rg 0 108 36 36 re f\nendstream endobj\n"
    "5 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 6 0 R>> endobj\n"
    "6 0 obj <</Length 27>> stream\n0 0 0 rg 72 108 36 36 re f\nendstream endobj\n"
    "7 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 216 144]/Contents 8 0 R>> endobj\n"
    "8 0 obj <</Length 28>> stream\n0 0 0 rg 144 108 36 36 re f\nendstream endobj\n"
    "trailer <</Root 1 0 R>>\n%%EOF\n";

// The command line a process of the machine was started with.
std::string CommandLineOf(DWORD processId) {
  std::ifstream in("/proc/" + std::to_string(processId) + "/environ", std::ios::binary);
  const std::string prefix = "KORLA_COMMAND_LINE=";
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.starts_with(prefix)) return entry.substr(prefix.size());
  return {};
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

bool Gone(HWND window) {
  return automation::WaitFor([&] { return !IsWindow(window); }, kEventTimeout);
}

// The visible control of this id among the window's descendants.
std::optional<automation::Control> Shown(HWND window, int id) {
  std::optional<automation::Control> found;
  for (const auto& control : automation::ReadControls(window))
    if (control.id == id && (!found || (control.visible && !found->visible))) found = control;
  return found;
}

// The page of a property sheet or wizard whose control `id` shows, once it does.
HWND PageShowing(HWND sheet, int id) {
  HWND page = nullptr;
  automation::WaitFor([&] {
    HWND shown = nullptr;
    for (const auto& control : automation::ReadControls(sheet)) {
      if (!control.visible) continue;
      if (control.className == u"#32770") shown = control.handle;
      else if (control.id == id) page = shown;
    }
    return page != nullptr;
  }, kEventTimeout);
  return page;
}

std::vector<std::u16string> PortNames() {
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<std::u16string> names;
  if (!EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pName);
  return names;
}

class InstalledPackageTest : public InstalledMachineTest {
 public:
  // A two-sided job: the driver starts the guide from the driver folder; the
  // fronts, the pause for turning the sheets and the backs reach the printer.
  void PrintTwoSided() {
    const auto document = machine_.root() / "three-pages.pdf";
    std::ofstream(document, std::ios::binary) << kThreePages;
    const int print = korla::testing::Spawn({KORLA_BIN_DIR "/korla-print", "--printer", Utf16ToUtf8(printer_), "--duplex", "long", document.string()});
    ASSERT_GT(print, 0);
    HWND guide = automation::WaitForWindow(u"Flipwise", nullptr, kEventTimeout);
    ASSERT_NE(guide, nullptr) << DebugLog();
    EXPECT_TRUE(CommandLineOf(ProcessOf(guide)).starts_with("\"" + Utf16ToUtf8(kDriverFolder) + "Flipwise.exe\""))
        << CommandLineOf(ProcessOf(guide));
    WCHAR title[256] = {};
    GetWindowTextW(guide, title, 256);
    EXPECT_EQ(std::u16string(title), language().guideTitle);
    Keep(guide, "duplex-guide");
    EXPECT_EQ(korla::testing::Wait(print), 0);
    const auto job = NextJob();
    EXPECT_EQ(job.duplexPauses, 1);
    EXPECT_EQ(job.pages.size(), 4u) << "fronts 1 and 3, then the backs: page 3's blank one and page 2";
    // The person turns the sheets over and answers the guide.
    ASSERT_TRUE(automation::Click(guide, 1000));
    EXPECT_TRUE(Gone(guide));
  }

  // The status source starts the installed monitor; a paper jam opens the
  // pop-up, the tray icon comes with a new taskbar and opens the monitor.
  void WatchStatus() {
    FILE* source = popen("exec '" KORLA_BIN_DIR "/korla-status-source' >/dev/null", "w");
    ASSERT_NE(source, nullptr);
    fprintf(source, "printer %s\nport USB001\ntoner 50\ncode 40021\n", Utf16ToUtf8(printer_).c_str());
    fflush(source);
    HWND popup = automation::WaitForWindow(u"ShowDlg", nullptr, kEventTimeout);
    EXPECT_NE(popup, nullptr) << DebugLog();
    if (popup) {
      EXPECT_TRUE(CommandLineOf(ProcessOf(popup)).find("Wardview.exe") != std::string::npos);
      EXPECT_TRUE(automation::WaitFor([&] { return Shown(popup, 1019) && Shown(popup, 1019)->text == language().paperJam; }, kEventTimeout));
      Keep(popup, "status-popup");
    }
    korla::shell::RestartTaskbar();
    std::optional<korla::shell::TrayIcon> icon;
    EXPECT_TRUE(automation::WaitFor([&] {
      for (const auto& each : korla::shell::TrayIcons())
        if (each.id == 129) icon = each;
      return icon.has_value();
    }, kEventTimeout));
    if (icon) {
      ASSERT_TRUE(korla::shell::ClickTrayIcon(icon->window, 129, korla::shell::TrayClick::kDouble));
      HWND window = automation::WaitForWindow(nullptr, language().statusMonitor.c_str(), kEventTimeout);
      ASSERT_NE(window, nullptr);
      Keep(window, "status-monitor");
    }
    fprintf(source, "quit\n");
    EXPECT_EQ(pclose(source), 0);
    if (icon) {
      EXPECT_TRUE(Gone(icon->window));
    }
  }

  // The Wi-Fi tool opened through its Start-menu shortcut puts the printer on
  // USB on the office network.
  void SetUpWifi() {
    ASSERT_NO_FATAL_FAILURE(AttachUsbPrinter());
    std::string link;
    const auto drive = machine_.Host(u"C:\\");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive)) {
      if (entry.path().extension() != ".lnk") continue;
      std::string path = "C:\\" + std::filesystem::relative(entry.path(), drive).string();
      std::replace(path.begin(), path.end(), '/', '\\');
      if (korla::testing::Run({KORLA_BIN_DIR "/korla-machine", "link", path}).out.find("Aerobind.exe") != std::string::npos) link = path;
    }
    ASSERT_FALSE(link.empty()) << "no shortcut to Aerobind.exe";
    RunTool({KORLA_BIN_DIR "/korla-machine", "open-link", link});
    HWND wizard = automation::WaitForWindow(nullptr, u"KORLA QX-T7730N Series Wireless Setup", kEventTimeout);
    ASSERT_NE(wizard, nullptr) << DebugLog();
    constexpr int kList = 1000, kKey = 1003, kNext = 1020, kFinish = 1021, kHeading = 1024;
    ASSERT_TRUE(automation::ChooseItems(wizard, kList, {u"Office"}));
    Keep(wizard, "wifi-networks");
    ASSERT_TRUE(automation::Click(wizard, kNext));
    ASSERT_TRUE(automation::Click(wizard, kKey));
    ASSERT_TRUE(automation::Type(wizard, u"secret12"));
    Keep(wizard, "wifi-key");
    ASSERT_TRUE(automation::Click(wizard, kNext));
    EXPECT_TRUE(automation::WaitFor([&] { return Shown(wizard, kHeading) && !Shown(wizard, kHeading)->text.empty(); }, 2 * kEventTimeout));
    Keep(wizard, "wifi-result");
    const auto state = korla::devices::ReadUsbPrinterState(u"USB\\VID_ABCD&PID_0001\\5&1");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->ssid, "Office") << DebugLog();
    EXPECT_EQ(state->key, "secret12");
    ASSERT_TRUE(automation::Click(wizard, kFinish));
    EXPECT_TRUE(Gone(wizard));
  }

  // Each page of the printing preferences and of the printer's properties; the
  // copies set there are what the next print has.
  void ChangePreferences() {
    const auto visitPages = [&](HWND sheet, const std::vector<std::u16string>& pages, const std::string& name) {
      EXPECT_EQ(automation::ReadControl(sheet, IDC_TABCONTROL)->items, pages);
      for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, pages[i]));
        Keep(sheet, name + "-" + std::to_string(i + 1));
      }
      if (!pages.empty()) {
        EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, pages[0]));
      }
    };
    HWND sheet = StartToolWindow({KORLA_BIN_DIR "/korla-machine", "printing-preferences", Utf16ToUtf8(printer_)});
    ASSERT_NE(sheet, nullptr);
    visitPages(sheet, language().preferencePages, "preferences");
    ASSERT_TRUE(automation::SetText(sheet, 1019, u"2"));
    ASSERT_TRUE(automation::Click(sheet, IDOK));
    ASSERT_EQ(ToolExitCode(), 0);
    RunTool({KORLA_BIN_DIR "/korla-print", "--printer", Utf16ToUtf8(printer_), "test"});
    const auto job = NextJob();
    ASSERT_FALSE(job.pages.empty());
    EXPECT_EQ(job.pages[0].Item(korla::render::ITEM_COPIES), 2u);

    sheet = StartToolWindow({KORLA_BIN_DIR "/korla-machine", "printer-properties", Utf16ToUtf8(printer_)});
    ASSERT_NE(sheet, nullptr);
    visitPages(sheet, language().propertyPages, "properties");
    ASSERT_TRUE(automation::Click(sheet, IDCANCEL));
    EXPECT_EQ(ToolExitCode(), 0);
  }

  // The product's monitor adds a port through its wizard for the printer,
  // configures it to another raw port number and deletes it.
  void AddConfigureAndDeletePort() {
    HWND wizard = StartToolWindow({KORLA_BIN_DIR "/korla-machine", "add-port", Utf16ToUtf8(kProductMonitor)});
    ASSERT_NE(wizard, nullptr);
    Keep(wizard, "port-wizard-welcome");
    ASSERT_TRUE(automation::Click(wizard, ID_WIZNEXT));
    HWND page = PageShowing(wizard, 1010);
    ASSERT_NE(page, nullptr);
    const std::u16string address = Utf8ToUtf16(TestHosts::PrinterAddress(1));
    ASSERT_TRUE(automation::SetText(page, 1010, address));
    const std::u16string port = automation::ReadControl(page, 1011)->text;
    Keep(wizard, "port-wizard-address");
    ASSERT_TRUE(automation::Click(wizard, ID_WIZNEXT));
    ASSERT_NE(PageShowing(wizard, 1020), nullptr) << "the printer answered: straight to the summary";
    Keep(wizard, "port-wizard-finish");
    ASSERT_TRUE(automation::Click(wizard, ID_WIZFINISH));
    ASSERT_EQ(ToolExitCode(), 0);
    ASSERT_TRUE(std::ranges::count(PortNames(), port)) << Utf16ToUtf8(port);

    HWND dialog = StartToolWindow({KORLA_BIN_DIR "/korla-machine", "configure-port", Utf16ToUtf8(port)});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(automation::ReadControl(dialog, 1034)->text, address);
    ASSERT_TRUE(automation::Click(dialog, 1036));  // raw
    ASSERT_TRUE(automation::SetText(dialog, 1050, u"9101"));
    Keep(dialog, "port-configure");
    ASSERT_TRUE(automation::Click(dialog, IDOK));
    ASSERT_EQ(ToolExitCode(), 0);
    const auto record = korla::spooler::LoadTcpPort(kProductMonitor, port);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->config.dwProtocol, static_cast<DWORD>(PROTOCOL_RAWTCP_TYPE));
    EXPECT_EQ(record->config.dwPortNumber, 9101u);

    RunTool({KORLA_BIN_DIR "/korla-machine", "delete-port", Utf16ToUtf8(port)});
    EXPECT_FALSE(std::ranges::count(PortNames(), port));
  }

  // The remains as the machine's language names them: the help file and the
  // language setup installed are the language's own.
  testing::Items InLanguage(const testing::Items& items) const {
    if (language().installed == u"English") return items;
    testing::Items named;
    for (std::string item : items) {
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"KVT30enus.chm", "KVT30zhcn.chm"},
                                     {"\"English\"", "\"" + Utf16ToUtf8(language().installed) + "\""}, {"\"enus\"", "\"zhcn\""}})
        if (const auto at = item.find(from); at != std::string::npos) item.replace(at, from.size(), to);
      named.insert(item);
    }
    return named;
  }

  // Remove all through the Uninstall entry, Finish and no restart; the machine
  // then differs from the one before the install only as the road names.
  void RemoveAll() {
    HANDLE uninstaller = testing::StartFromUninstallEntry(kModel);
    if (uninstaller) processes_.push_back(uninstaller);
    HWND frame = testing::ListPageOf(uninstaller);
    ASSERT_NE(frame, nullptr);
    Keep(frame, "uninstall-list");
    ASSERT_TRUE(automation::Click(frame, testing::kRemoveAll));
    ASSERT_TRUE(testing::Shows(frame, testing::kDone));
    Keep(frame, "uninstall-done");
    ASSERT_TRUE(automation::Click(frame, testing::kFinish));
    ASSERT_TRUE(testing::BatchRuns());
    HWND box = testing::VisibleWindow(uninstaller, u"#32770");
    ASSERT_NE(box, nullptr);
    Keep(box, "uninstall-restart");
    ASSERT_TRUE(automation::AnswerMessageBox(box, IDCANCEL));  // no restart
    EXPECT_EQ(ExitCode(uninstaller), 0u);
    ASSERT_TRUE(testing::BatchDone(machine_));
    const testing::Items unexpected =
        testing::UnexpectedChanges(before_, korla::testing::TakeSnapshot(machine_), road().gone, InLanguage(road().remains));
    EXPECT_TRUE(unexpected.empty()) << testing::Lines(unexpected);
  }
};

// The programs in the order a person meets them; the port wizard on a network road.
struct Program {
  const char* name;
  void (InstalledPackageTest::*run)();
  bool networkOnly;
};
const Program kPrograms[] = {
    {"two-sided print with the duplex guide", &InstalledPackageTest::PrintTwoSided, false},
    {"status source, monitor, tray icon and pop-up", &InstalledPackageTest::WatchStatus, false},
    {"Wi-Fi tool through its shortcut", &InstalledPackageTest::SetUpWifi, false},
    {"printing preferences and printer properties", &InstalledPackageTest::ChangePreferences, false},
    {"port wizard of the product's monitor", &InstalledPackageTest::AddConfigureAndDeletePort, true},
};

TEST_P(InstalledPackageTest, EachProgramRunsFromWhereSetupPutItAndRemoveAllUndoesTheInstall) {
  ASSERT_NO_FATAL_FAILURE(Install());
  for (const Program& program : kPrograms) {
    if (program.networkOnly && !road().network) continue;
    SCOPED_TRACE(program.name);
    (this->*program.run)();
  }
  SCOPED_TRACE("Remove all");
  RemoveAll();
}

// The keys of the user's printing preferences, which OK on the preferences
// made; the printer's own value goes with the printer.
const testing::Items kUserPreferences = {
    "key HKU\\User\\Printers",
    "key HKU\\User\\Printers\\DevModePerUser",
};
// The status source, a stand-in for the printer's own, keeps the output of the
// monitor it started in the machine's temporary folder.
const testing::Items kStatusSourceOutput = {"file c/Windows/Temp/status-monitor.log "};
// On the network road the printer is plugged in on USB for the Wi-Fi tool
// after the install: plug and play keeps the device it found, and it stays plugged in.
const testing::Items kUsbPrinterPluggedIn = {
    "device USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001*",
    "process korla-virtual-usb-printer",
};

const Road kUsb{"Usb", false, testing::Joined({testing::kPrinterDeviceUnflagged, testing::kUninstalledUsbDevice}),
                testing::Joined({testing::kCommonRemains, testing::kPrinterDeviceClassKey, testing::kPrinterOnlyRegistryCopy,
                        testing::kPrinterDeviceFlagged, testing::kEmptiedDriverStore, testing::kStatusMonitorData, kUserPreferences, kStatusSourceOutput})};
const Road kSlp{"Slp", true, {}, testing::Joined({testing::kCommonRemains, testing::kSystemKeyParents, testing::kPrintProcessor, testing::kPrinterOnlyRegistryCopy,
                                                 testing::kStatusMonitorData, kUserPreferences, kStatusSourceOutput, kUsbPrinterPluggedIn})};

const Language kEnglish{"English", 0x0409, u"English", u"Two-sided printing guide",
                        {u"Basic", u"Paper/Quality", u"Layout", u"Watermark"}, {u"Device Settings"}, u"Paper jam", u"Status Monitor"};
const Language kChinese{"Chinese", 0x0804, u"Simplified_Chinese", u"双面打印指南",
                        {u"基本", u"纸张/质量", u"版面", u"水印"}, {u"设备设置"}, u"卡纸", u"状态监视器"};

INSTANTIATE_TEST_SUITE_P(Machines, InstalledPackageTest,
                         ::testing::Values(MachineKind{kUsb, kEnglish}, MachineKind{kUsb, kChinese}, MachineKind{kSlp, kEnglish},
                                           MachineKind{kSlp, kChinese}),
                         [](const auto& info) { return std::string(info.param.road.name) + info.param.language.name; });

}  // namespace
}  // namespace setup::acceptance
