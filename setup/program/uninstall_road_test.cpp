// The uninstaller after an install road, started as a person starts it and
// driven through Remove all to its end: the machine then differs from the one
// before the install only in what the uninstaller leaves in place.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/shell/command_processor_install.h"
#include "platform/testing/machine_snapshot.h"
#include "setup/program/install_fixture.h"
#include "setup/program/uninstall_driving.h"

namespace setup::testing {
namespace {

using Items = std::set<std::string>;

constexpr char kPrinterClassKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}";
constexpr char kPrinterDeviceFlags[] = "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001\\=ConfigFlags ";

// What stays after every road and Remove all, each item as the snapshot
// names it, its beginning where the entry ends with the blank before a
// digest or a time, or where it ends with '*'.
const Items kCommonRemains = {
    // The printer class key plug and play made as the printer device was
    // bound, which the class-key removal leaves.
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class",
    std::string("key ") + kPrinterClassKey,
    std::string("key ") + kPrinterClassKey + "\\0000",
    std::string("value ") + kPrinterClassKey + "\\0000\\=InfPath \"oem*",
    std::string("value ") + kPrinterClassKey + "\\0000\\=MatchingDeviceId \"USBPRINT\\KORLAQX-T7730N\"",
    // The help file in the driver directory.
    "file c/Windows/System32/spool/drivers/x64/3/KVT30enus.chm ",
    // The uninstaller's folders, emptied while its program still ran.
    "folder c/Windows/System32/KORLA",
    "folder c/Windows/System32/KORLA/KVT30",
    "folder c/Windows/System32/KORLA/KVT30/Uninstall",
    // The parent of the 32-bit registry copy.
    "key HKLM\\Software\\Wow6432Node",
    // The parent of the Uninstall entry, which the install made.
    "key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    // The default-printer setting's key, its value gone with the printer.
    "key HKU\\User\\Software\\Microsoft\\Windows NT",
    "key HKU\\User\\Software\\Microsoft\\Windows NT\\CurrentVersion",
    "key HKU\\User\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    // The spooler's keys, made as the install first used it, and its service
    // record, made as the install restarted it.
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status",
    "service Spooler",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=CurrentState 2",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=Since ",
};

// The 32-bit registry copy, which only a multifunction model's removal takes.
const Items kPrinterOnlyRegistryCopy = {
    "key HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series",
    "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Language \"English\"",
    "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Suffix \"enus\"",
};

// The printer device stays plugged in, flagged for reinstallation.
const Items kPrinterDeviceFlagged = {std::string("value ") + kPrinterDeviceFlags + "32"};
const Items kPrinterDeviceUnflagged = {std::string("value ") + kPrinterDeviceFlags + "0"};

// The printer device's binding to the driver plug and play gave it, where no
// driver package took the binding with it.
const Items kPrinterDeviceBound = {
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001\\=Driver "
    "\"{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000\""};

// The driver store's folders and keys, made by the first package put in it,
// left empty as the removal took the packages out.
const Items kEmptiedDriverStore = {
    "folder c/Windows/System32/DriverStore",
    "folder c/Windows/System32/DriverStore/FileRepository",
    "key HKLM\\SYSTEM\\DriverDatabase",
    "key HKLM\\SYSTEM\\DriverDatabase\\DriverPackages",
};

// On Windows 8 and later the removal uninstalls the product's USB device
// itself, with its interface.
const Items kUninstalledUsbDevice = {
    "device USB\\VID_ABCD&PID_0001\\5&1",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001\\5&1*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001\\5&1\\=*",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\\##?#usb#vid_abcd&pid_0001#5&1#*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\\##?#usb#vid_abcd&pid_0001#5&1#*",
};

// A multifunction model's removal deletes its USB print devices (printer and
// fax) and its scanner interface.
const Items kDeletedMultifunctionDevices = {
    "device USBPRINT\\KORLAQX-T7730N*",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N*",
    "device USB\\VID_ABCD&PID_0001&MI_01\\5&1&0001",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001&MI_01*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001&MI_01*",
};

// What a multifunction model's removal leaves besides.
const Items kMultifunctionRemains = {
    // The TWAIN folders, emptied of the data source's files.
    "folder c/Windows/twain_32",
    "folder c/Windows/twain_32/KORLA",
    "folder c/Windows/twain_32/KORLA/KVT30",
    // The fax printer's class key and the scanner's, as plug and play bound
    // them; the class-key removal takes neither.
    std::string("key ") + kPrinterClassKey + "\\0001",
    std::string("value ") + kPrinterClassKey + "\\0001\\=InfPath \"oem*",
    std::string("value ") + kPrinterClassKey + "\\0001\\=MatchingDeviceId \"USBPRINT\\KORLAQX-T7730N_Fax\"",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000\\=InfPath \"oem*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000\\=MatchingDeviceId "
    "\"USB\\VID_ABCD&PID_0001&MI_01\"",
    // The still-image service's record, made as the removal stopped and
    // started it again.
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc\\Status",
    "service stisvc",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc\\Status\\=CurrentState 2",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc\\Status\\=Since ",
};

Items Joined(std::initializer_list<Items> parts) {
  Items all;
  for (const Items& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// Whether an entry names an item: the whole item, or its beginning when the
// entry ends with the blank before a digest or a time, or with '*'.
bool Names(const std::string& entry, const std::string& item) {
  if (entry.ends_with('*')) return item.starts_with(std::string_view(entry).substr(0, entry.size() - 1));
  return item == entry || (entry.ends_with(' ') && item.starts_with(entry));
}

// The items that no entry of `expected` names, and the entries that name
// no item: a change either way shows.
Items Unexpected(const Items& items, const Items& expected) {
  Items out;
  for (const std::string& item : items)
    if (std::none_of(expected.begin(), expected.end(), [&](const std::string& e) { return Names(e, item); })) out.insert(item);
  for (const std::string& e : expected)
    if (std::none_of(items.begin(), items.end(), [&](const std::string& item) { return Names(e, item); }))
      out.insert("(not there) " + e);
  return out;
}

std::string Lines(const Items& items) {
  std::string out;
  for (const std::string& item : items) out += "\n  " + item;
  return out;
}

class UninstallRoadTest : public SetupInstallTest {
 protected:
  void SetUp() override {
    SetupInstallTest::SetUp();
    ASSERT_TRUE(korla::shell::InstallCommandProcessor());
  }
  // Installs through every page for the printer on USB001, as the install
  // sequence's road does.
  void InstallOverUsb() {
    HWND frame = StartUsbInstall();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitForInstallPage(frame));
    ASSERT_TRUE(FollowInstall(frame, setup_).finished);
    ASSERT_EQ(ExitCode(setup_), 0u);
  }
  // Starts the uninstaller through the product's Uninstall entry, as the
  // control panel does; its frame on the list page.
  HWND StartFromUninstallEntry() { return ListPageOf(setup::testing::StartFromUninstallEntry(kModel)); }
  // Starts the uninstaller through the Uninstall shortcut the install put in
  // the Start menu, as a click on it does; its frame on the list page.
  HWND StartFromShortcut() {
    const auto link = MachinePathOf(u"Uninstall.lnk");
    return link ? ListPageOf(setup::testing::StartFromShortcut(*link)) : nullptr;
  }
  // The uninstaller's frame once it shows the list page.
  HWND ListPageOf(HANDLE uninstaller) {
    uninstaller_ = uninstaller;
    if (!uninstaller_) return nullptr;
    processes_.push_back(uninstaller_);
    HWND frame = VisibleWindow(GetProcessId(uninstaller_), kUninstallFrameClass);
    return frame && Shows(frame, kPrinterList) && automation::Settle(frame, kRemovalTimeout) ? frame : nullptr;
  }
  // The machine's path of the one file of this name on drive C, if any.
  std::optional<std::u16string> MachinePathOf(std::u16string_view name) {
    const std::filesystem::path drive = machine_.Host(u"C:\\");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive))
      if (entry.path().filename().u16string() == name) {
        std::u16string path = u"C:\\" + std::filesystem::relative(entry.path(), drive).u16string();
        std::replace(path.begin(), path.end(), u'/', u'\\');
        return path;
      }
    return std::nullopt;
  }
  // Remove all, Finish and the restart question answered with `answer`; the
  // bar's positions as the page was told them.
  std::vector<int> RemoveAll(HWND frame, int answer) {
    std::filesystem::remove(korla::machine::DebugLogPath());
    EXPECT_TRUE(automation::Click(frame, kRemoveAll));
    EXPECT_TRUE(Shows(frame, kDone));
    EXPECT_TRUE(automation::Click(frame, kFinish));
    EXPECT_TRUE(BatchRuns());
    EXPECT_EQ(AnswerBox(GetProcessId(uninstaller_), answer),
              u"The computer must be restarted to finish the uninstall. Restart now?");
    EXPECT_EQ(ExitCode(uninstaller_), 0u);
    return ProgressShown();
  }
  // The bar's positions as the page was told them, from the debug log.
  std::vector<int> ProgressShown() {
    std::vector<int> shown;
    const std::string log = DebugLog(), marker = "uninstall progress ";
    for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
      shown.push_back(std::stoi(log.substr(at + marker.size())));
    return shown;
  }
  // Waits until the batch has deleted the uninstaller and itself and ended.
  bool BatchDone() {
    const auto program = machine_.Host(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe");
    const auto batch = machine_.Host(korla::machine::UserTempDir() + u"\\DelSelf.bat");
    return automation::WaitFor([&] {
      return !std::filesystem::exists(program) && !std::filesystem::exists(batch) &&
             !korla::testing::TakeSnapshot(machine_).items.contains("process cmd.exe");
    }, kRemovalTimeout);
  }

  HANDLE uninstaller_ = nullptr;
};

// One install road undone: the system, the package, how the uninstaller is
// started, and what the machine keeps beyond the common remains.
struct Road {
  const char* name;
  bool windowsXp;
  bool multifunction;
  bool fromShortcut;  // the Start menu's Uninstall shortcut, else the Uninstall entry
  Items gone;         // what the install did not bring and the removal took
  Items remains;      // what the install brought and the removal left
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

const Road kRoads[] = {
    {"WindowsXpUsb", true, false, false, kPrinterDeviceUnflagged,
     Joined({kCommonRemains, kPrinterOnlyRegistryCopy, kPrinterDeviceFlagged, kPrinterDeviceBound})},
    {"Windows10Usb", false, false, true, Joined({kPrinterDeviceUnflagged, kUninstalledUsbDevice}),
     Joined({kCommonRemains, kPrinterOnlyRegistryCopy, kPrinterDeviceFlagged, kEmptiedDriverStore})},
    {"WindowsXpUsbMultifunction", true, true, false, kDeletedMultifunctionDevices,
     Joined({kCommonRemains, kMultifunctionRemains})},
};

class UninstallRoadsTest : public UninstallRoadTest, public ::testing::WithParamInterface<Road> {
 protected:
  void SetUp() override {
    UninstallRoadTest::SetUp();
    if (GetParam().windowsXp) UseWindowsXp();
    if (GetParam().multifunction) UseMultifunctionPackage();
  }
};

TEST_P(UninstallRoadsTest, RemoveAllLeavesOnlyWhatItKeeps) {
  const Road& road = GetParam();
  AttachPrinter();
  const korla::testing::MachineSnapshot before = korla::testing::TakeSnapshot(machine_);
  InstallOverUsb();

  HWND frame = road.fromShortcut ? StartFromShortcut() : StartFromUninstallEntry();
  ASSERT_NE(frame, nullptr);
  const auto list = automation::ReadControl(frame, kPrinterList);
  EXPECT_EQ(list->cells, (std::vector<std::vector<std::u16string>>{{kModel, u"USB001"}}));
  EXPECT_EQ(RemoveAll(frame, IDOK), (std::vector<int>{5, 20, 30, 40, 50, 60, 75, 80, 100}));
  EXPECT_NE(DebugLog().find("ExitWindowsEx"), std::string::npos);
  ASSERT_TRUE(BatchDone());

  const auto after = korla::testing::TakeSnapshot(machine_);
  const Items lost = korla::testing::Missing(before, after), added = korla::testing::Missing(after, before);
  EXPECT_EQ(Unexpected(lost, road.gone), Items{}) << Lines(lost);
  EXPECT_EQ(Unexpected(added, road.remains), Items{}) << Lines(added);
}

INSTANTIATE_TEST_SUITE_P(Roads, UninstallRoadsTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// Removing the multifunction printer, the last of its driver, leaves the fax
// printer, both drivers and the uninstaller, and deletes the USB print devices
// whose ids begin with the printer's device flag: the fax device's too.
const Items kRemovedWithOnePrinter = {
    std::string("printer ") + korla::text::Utf16ToUtf8(kModel),
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\KORLA QX-T7730N Series",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\KORLA QX-T7730N Series\\*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\KORLA QX-T7730N Series\\*",
    // It was the default printer.
    "value HKU\\User\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\=Device \"KORLA QX-T7730N Series,winspool,USB001\"",
    "device USBPRINT\\KORLAQX-T7730N*",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N*",
};

// A second listed printer beside the installed one: its driver's name begins
// with the model's, its driver file is another's.
void AddArchivePrinter(const korla::testing::TempMachine& machine) {
  std::u16string driver = u"KORLA QX-T7730N Series PCL", file = u"C:\\Windows\\System32\\spool\\drivers\\x64\\OtherDR.dll";
  std::u16string environment = u"Windows x64", printer = u"KORLA QX-T7730N Series Archive", port = u"LPT1:", processor = u"winprint";
  std::ofstream(machine.Host(file)) << "other driver";
  DRIVER_INFO_3W info{3, driver.data(), environment.data(), file.data(), file.data(), file.data(), nullptr, nullptr, nullptr, nullptr};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  PRINTER_INFO_2W queue{};
  queue.pPrinterName = printer.data();
  queue.pPortName = port.data();
  queue.pDriverName = driver.data();
  queue.pPrintProcessor = processor.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&queue));
  ASSERT_NE(added, nullptr) << GetLastError();
  ClosePrinter(added);
}

TEST_F(UninstallRoadTest, RemovingTheLastPrinterOfItsDriverOnAMultifunctionModelDeletesItsUsbPrintDevices) {
  UseWindowsXp();
  UseMultifunctionPackage();
  AttachPrinter();
  InstallOverUsb();
  AddArchivePrinter(machine_);
  const korla::testing::MachineSnapshot before = korla::testing::TakeSnapshot(machine_);

  HWND frame = StartFromUninstallEntry();
  ASSERT_NE(frame, nullptr);
  std::filesystem::remove(korla::machine::DebugLogPath());
  EXPECT_EQ(automation::ReadControl(frame, kPrinterList)->cells,
            (std::vector<std::vector<std::u16string>>{{kModel, u"USB001"}, {u"KORLA QX-T7730N Series Archive", u"LPT1:"}}));
  ASSERT_TRUE(automation::ChooseItems(frame, kPrinterList, {kModel}));
  ASSERT_TRUE(automation::Click(frame, kRemoveOne));
  ASSERT_TRUE(Shows(frame, kDone));
  ASSERT_TRUE(automation::Click(frame, kFinish));
  EXPECT_EQ(ExitCode(uninstaller_), 0u);
  EXPECT_EQ(ProgressShown(), (std::vector<int>{5, 20, 50, 80, 100}));

  const auto after = korla::testing::TakeSnapshot(machine_);
  const Items lost = korla::testing::Missing(before, after), added = korla::testing::Missing(after, before);
  EXPECT_EQ(Unexpected(lost, kRemovedWithOnePrinter), Items{}) << Lines(lost);
  EXPECT_EQ(added, Items{}) << Lines(added);
}

}  // namespace
}  // namespace setup::testing
