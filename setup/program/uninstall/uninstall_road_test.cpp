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
#include "setup/program/install/install_fixture.h"
#include "setup/program/uninstall/uninstall_driving.h"
#include "setup/program/uninstall/uninstall_remains.h"

namespace setup::testing {
namespace {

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
  HWND StartFromUninstallEntry() { return Listing(setup::testing::StartFromUninstallEntry(kModel)); }
  // Starts the uninstaller through the Uninstall shortcut the install put in
  // the Start menu, as a click on it does; its frame on the list page.
  HWND StartFromShortcut() {
    const auto link = MachinePathOf(u"Uninstall.lnk");
    return link ? Listing(setup::testing::StartFromShortcut(*link)) : nullptr;
  }
  HWND Listing(HANDLE uninstaller) {
    uninstaller_ = uninstaller;
    if (uninstaller) processes_.push_back(uninstaller);
    return ListPageOf(uninstaller);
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
     Joined({kCommonRemains, kPrinterDeviceClassKey, kPrinterOnlyRegistryCopy, kPrinterDeviceFlagged, kPrinterDeviceBound})},
    {"Windows10Usb", false, false, true, Joined({kPrinterDeviceUnflagged, kUninstalledUsbDevice}),
     Joined({kCommonRemains, kPrinterDeviceClassKey, kPrinterOnlyRegistryCopy, kPrinterDeviceFlagged, kEmptiedDriverStore})},
    {"WindowsXpUsbMultifunction", true, true, false, kDeletedMultifunctionDevices,
     Joined({kCommonRemains, kPrinterDeviceClassKey, kFaxDeviceClassKey, kMultifunctionRemains})},
    {"Windows10UsbMultifunction", false, true, true, Joined({kDeletedMultifunctionDevices, kUninstalledMultifunctionUsbDevices}),
     Joined({kCommonRemains, kPrinterDeviceClassKey, kFaxDeviceClassKey, kMultifunctionRemains, kEmptiedDriverStore,
             WebServerInfCopy("oem3"), WebServerPackageInStore("oem3")})},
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
  EXPECT_EQ(RemoveAllToTheEnd(frame, uninstaller_, IDOK), (std::vector<int>{5, 20, 30, 40, 50, 60, 75, 80, 100}));
  EXPECT_NE(DebugLog().find("ExitWindowsEx"), std::string::npos);
  ASSERT_TRUE(BatchDone(machine_));

  const Items unexpected = UnexpectedChanges(before, korla::testing::TakeSnapshot(machine_), road.gone, road.remains);
  EXPECT_TRUE(unexpected.empty()) << Lines(unexpected);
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

  const Items unexpected = UnexpectedChanges(before, korla::testing::TakeSnapshot(machine_), kRemovedWithOnePrinter, {});
  EXPECT_TRUE(unexpected.empty()) << Lines(unexpected);
}

}  // namespace
}  // namespace setup::testing
